/*
 * Holds an exclusive, non-blocking flock on the marker file in the record folder for as long as
 * the object keeps the descriptor open. The same file stores the next record number as a
 * 20-character, right-aligned decimal line at offset 0. Reserve and Reserved act only after a
 * successful Claim. Release or destruction closes the descriptor, and the lock goes with it.
 */
#include "records/RecordFolderClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "params/FdWrite.h"
#include "records/FileAppend.h"

namespace zx {

namespace {

// Fixed width, so a new number always overwrites the whole old one in one small write.
constexpr int kWidth = 20;

}  // namespace

RecordFolderClaim::~RecordFolderClaim() { Release(); }

std::error_code RecordFolderClaim::Claim(const std::filesystem::path& folder) {
    // A second Claim while one is held returns success without looking at `folder`.
    if (Held()) return {};
    std::vector<std::filesystem::path> created;
    if (const std::error_code error = CreateFoldersDurably(folder, created)) return error;
    const std::filesystem::path file = folder / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return LastErrno();
    // Because of LOCK_NB, another holder makes the call fail at once with EWOULDBLOCK instead of
    // waiting. That case is mapped to resource_unavailable_try_again, which callers can tell apart
    // from real failures.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const std::error_code error =
            errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again) : LastErrno();
        ::close(fd);
        return error;
    }
    fd_ = fd;
    return {};
}

void RecordFolderClaim::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
}

std::optional<std::int64_t> RecordFolderClaim::Reserved() const {
    if (!Held()) return std::nullopt;
    char text[kWidth + 1];
    // Reads at most 21 bytes, the 20-character field plus its LF.
    const ssize_t n = ::pread(fd_, text, sizeof text, 0);
    if (n <= 0) return std::nullopt;
    const char* begin = text;
    const char* end = text + n;
    while (begin < end && *begin == ' ') ++begin;
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The digits must be followed by LF within the bytes read, so a cut line such as "   42" with
    // no LF reads as none.
    if (error != std::errc() || stop == begin || stop == end || *stop != '\n') return std::nullopt;
    return value;
}

std::error_code RecordFolderClaim::Reserve(std::int64_t next) {
    if (!Held()) return std::make_error_code(std::errc::bad_file_descriptor);
    char text[kWidth + 2];
    // Example: 7 becomes 19 spaces, "7" and LF, 21 bytes. Any int64 fits in 20 characters, so
    // every write has the same length and fully covers the old line.
    const int n = std::snprintf(text, sizeof text, "%*lld\n", kWidth, static_cast<long long>(next));
    // errno is cleared first, so a short write that sets no errno is reported as io_error.
    errno = 0;
    if (::pwrite(fd_, text, static_cast<std::size_t>(n), 0) != n) {
        return errno != 0 ? LastErrno() : std::make_error_code(std::errc::io_error);
    }
    // The number is on the disk before the caller goes on to write the record.
    return ::fdatasync(fd_) == 0 ? std::error_code() : LastErrno();
}

}  // namespace zx
