/*
 * Reports only the first exhaustion. It builds the message in a fixed buffer and hands it to the
 * owner's handler. With no handler, or a handler that throws, it writes the message straight to
 * standard error.
 */
#include "acquisition/ResourceExhaustion.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace zx {

void ResourceExhaustion::Report(const char* where, const char* what, int code) noexcept {
    // exchange lets exactly one caller, on any thread, go on; later ones return at once.
    if (happened_.exchange(true)) return;
    // A stack buffer needs no allocation, since memory may be what ran out. snprintf truncates
    // longer text.
    char text[160];
    if (code != 0) {
        std::snprintf(text, sizeof text, "%s (%s, %s): the station stops", what, where, std::strerror(code));
    } else {
        std::snprintf(text, sizeof text, "%s (%s): the station stops", what, where);
    }
    try {
        if (handler_) {
            handler_(text);
            return;
        }
    } catch (...) {
        // Telling it needed what has run out: the line below needs nothing more.
    }
    const std::size_t length = std::strlen(text);
    // snprintf keeps length at most 159, so the newline overwrites the terminator inside the
    // buffer.
    text[length] = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length + 1);
}

}  // namespace zx
