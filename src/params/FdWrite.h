#pragma once
// Writing a whole block to an open file descriptor, across short writes and interruptions.

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace zx {

inline std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

inline std::error_code WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastErrno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace zx
