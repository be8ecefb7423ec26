#pragma once
// Appending one block of bytes to a record file so that it is on the disk before anyone hears of
// it: the file is created when missing, never truncated, and nothing stays open afterwards.

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace zx {

// Empty error on success; the bytes (and, for a new file, its name in the folder) have then been
// flushed to the disk. A new file appears whole or not at all: its bytes go to a temporary file
// beside it, which is flushed and then linked under the file's name. When an append to an
// existing file fails part way (disk full), the file is cut back to its former length so it never
// ends in half a block. Nothing the failed call created is left behind.
std::error_code AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Creates the missing folders of `folder`, each flushed into its parent, and returns the ones it
// created, outermost first (in `created`).
std::error_code CreateFoldersDurably(const std::filesystem::path& folder,
                                     std::vector<std::filesystem::path>& created);

// Removes the folders CreateFoldersDurably created, innermost first, as far as they are empty.
void RemoveCreatedFolders(const std::vector<std::filesystem::path>& created);

// Whether `name` is a temporary file AppendToFile leaves behind only when the process is killed
// half-way; such files never were records and may be removed.
bool IsUnfinishedRecordFile(const std::filesystem::path& name);

}  // namespace zx
