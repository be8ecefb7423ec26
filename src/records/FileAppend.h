#pragma once
// Appending one block of bytes to a file in a single open-write-close: the file is created when
// missing, never truncated, and nothing stays open afterwards.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace zx {

// Empty error on success. When the write fails part way (disk full), the file is cut back to
// its former length so it never ends in half a block.
std::error_code AppendToFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zx
