/*
 * Replaces a file's contents through a temporary file in the same folder, so that the target is
 * swapped whole by one rename. ReplaceFile follows a symlink to its target, creates the temporary
 * exclusively, gives it the old file's permission bits, writes and syncs it, dates it after the
 * old file, then renames it over the target and syncs the folder. Any failure up to and including
 * the rename unlinks the temporary and returns the error.
 */
#include "params/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "params/FdWrite.h"

namespace zx {

namespace {

// A new, exclusive file beside `target` (same folder, so the rename stays on one file system).
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    static std::atomic<unsigned> sequence{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                                    "-" + std::to_string(sequence++) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash (EEXIST) moves on to the next sequence number; success or any other
        // error returns at once, with errno set.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::int64_t MillisecondsOf(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Moves the new file's modification time past the old one's, on the millisecond scale.
std::error_code StampLaterThan(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return LastErrno();
    const std::int64_t oldMs = MillisecondsOf(old.st_mtim);
    // Already later on the millisecond scale: nothing to change. For example, old at 5.0004 s and
    // new at 5.0009 s both give 5000 ms, so the new file is stamped 5001 ms.
    if (MillisecondsOf(now.st_mtim) > oldMs) return {};
    const std::int64_t laterMs = oldMs + 1;
    // UTIME_OMIT leaves the access time as it is.
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(laterMs / 1000), static_cast<long>(laterMs % 1000) * 1'000'000}};
    return ::futimens(fd, times) == 0 ? std::error_code() : LastErrno();
}

// Best effort: the rename itself reaches the disk with the folder's next write-back anyway.
void SyncFolder(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

std::error_code ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path target = path;
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        target = std::filesystem::weakly_canonical(path, error);
        if (error) return error;
    }
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::filesystem::path temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) return LastErrno();
    // The new file takes the old one's permission bits; a failed fchmod is ignored.
    if (existed) (void)::fchmod(fd, old.st_mode & 07777);
    error = WriteAll(fd, bytes);
    if (!error && existed) error = StampLaterThan(fd, old);
    if (!error && ::fsync(fd) != 0) error = LastErrno();
    if (::close(fd) != 0 && !error) error = LastErrno();
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = LastErrno();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    SyncFolder(target);
    return {};
}

}  // namespace zx
