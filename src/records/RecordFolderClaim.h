#pragma once
// One station's hold on its record folder, and the durable reservation of record numbers in it.
//
// The folder holds the file ".zentrix2-records". A station holds an exclusive flock on it for as
// long as it writes records there, so a second station started on the same folder (another
// user, another runtime directory, another settings store) is told so instead of numbering
// records in step with the first. The lock goes with the process, however it ends.
//
// The same file holds the next record number as one line of decimal text. It is written and
// flushed before the record with the number before it is written: a kill between the two leaves
// a gap in the numbers, never a number used twice, whatever became of the settings store.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zx {

class RecordFolderClaim {
  public:
    static constexpr const char* kFileName = ".zentrix2-records";

    RecordFolderClaim() = default;
    ~RecordFolderClaim();
    RecordFolderClaim(const RecordFolderClaim&) = delete;
    RecordFolderClaim& operator=(const RecordFolderClaim&) = delete;

    // Creates the folder when missing and takes the lock. Empty error when held (also when it
    // was held already); resource_unavailable_try_again when another process holds it.
    std::error_code Claim(const std::filesystem::path& folder);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // The next number as last reserved; empty when none was reserved (or the text is damaged).
    std::optional<std::int64_t> Reserved() const;
    // Stores `next` and flushes it to the disk. Needs the lock.
    std::error_code Reserve(std::int64_t next);

  private:
    int fd_ = -1;
};

}  // namespace zx
