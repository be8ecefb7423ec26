#pragma once
// Replacing a file's contents in one step: the bytes go to a temporary file beside it, which is
// flushed to disk and then renamed over the file. Until the rename the old file stays as it
// was, so a write that fails (disk full) never leaves it empty or half written.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace zx {

// Empty error on success; on failure the file is untouched and no temporary file is left. A
// file that existed keeps its permission bits; through a symbolic link the file it names is
// replaced and the link stays. The folder must exist.
//
// The new file's modification time is at least a millisecond later than the old one's, even
// when both writes fall into one tick of the file system's clock: readers that recognise a
// changed file by its size and time (QSettings keeps parsed files in a process-wide cache that
// way) must not take the new file for the old one.
std::error_code ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zx
