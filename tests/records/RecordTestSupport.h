#pragma once
// Shared by the record tests: a temporary folder, an event sink and a tone that count, and
// small file helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/StationEvents.h"
#include "records/RecordTone.h"

namespace zx::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zx-records-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class RecordingEvents : public StationEvents {
  public:
    void Emit(const nlohmann::json& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<nlohmann::json> All() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<nlohmann::json> Named(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : All())
            if (e.value("event", "") == name) found.push_back(e);
        return found;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> events_;
};

class CountingTone : public RecordTone {
  public:
    void Sound() override { ++count; }
    std::atomic<int> count{0};
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Every regular file below `folder`, relative to it.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace zx::test
