/*
 * Holds the handler of the one open port and feeds it whatever Send is given.
 */
#include "sim/scanner/SimSerialScanner.h"

#include <cerrno>

namespace zx::sim {

SerialOpenResult SimSerialScanner::Open(const std::string& port, DataHandler onData) {
    // Closing first means a failed Open leaves the port closed.
    Close();
    if (port != kPortName) return {SerialOpenResult::Kind::NotFound, ENOENT};
    onData_ = std::move(onData);
    return {};
}

void SimSerialScanner::Close() {
    onData_ = nullptr;
}

void SimSerialScanner::Send(std::string_view bytes) {
    if (onData_) onData_(bytes);
}

}  // namespace zx::sim
