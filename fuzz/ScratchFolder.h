#pragma once
// A folder of the fuzz run's own for the files a target writes, in memory where the machine
// has /dev/shm: the settings store syncs every write to disk, which would make each run slow.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zx::fuzz {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zx-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace zx::fuzz
