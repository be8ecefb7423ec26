#pragma once
// Shared by the record tests: an event sink and a tone that count, with the file helpers of
// the tests that write files.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "acquisition/StationEvents.h"
#include "grid/ColorGrid.h"
#include "params/FileTestSupport.h"
#include "records/RecordFolderClaim.h"
#include "records/RecordTone.h"

namespace zx::test {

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

// The files below a record folder, without the station's own lock and number file.
inline std::vector<std::string> RecordFilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files = FilesBelow(folder);
    std::erase(files, std::string(RecordFolderClaim::kFileName));
    return files;
}

// A one-node grid whose last frame passed: what a record needs to be written.
inline void JudgeOnePassingNode(grid::CColorGrid& grid) {
    grid.SetSize(1, 1);
    grid.SetTestMode(grid::TM_THRESHOLD);
    grid.SetPanelThresholds(19000, 28000);
    grid::IntMatrix frame = grid::MakeIntMatrix(1, 1);
    frame[0][0] = 23000;
    grid.EvaluateFrame(frame);
    grid.UpdateVerdict();
}

}  // namespace zx::test
