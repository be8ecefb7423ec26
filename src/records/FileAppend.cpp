#include "records/FileAppend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "params/FdWrite.h"

namespace zx {

std::error_code AppendToFile(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return LastErrno();
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    std::error_code error = WriteAll(fd, bytes);
    if (error && sized) {
        // Best effort: the write error is what the caller must hear about.
        (void)!::ftruncate(fd, before.st_size);
    }
    if (::close(fd) != 0 && !error) error = LastErrno();
    return error;
}

}  // namespace zx
