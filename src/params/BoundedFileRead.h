#pragma once
// A small file read whole, refused when it is larger than its kind of file can be.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zx {

struct FileBytes {
    std::string bytes;
    std::string problem;  // empty when read; else why not, for the operator (UTF-8)
};

FileBytes ReadFileBytes(const std::filesystem::path& file, std::uintmax_t maxBytes);

}  // namespace zx
