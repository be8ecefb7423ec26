#pragma once
// The seam of COM-port scanners: the list of serial ports by name and one open port at a time,
// 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control. QSerialPort is the real one;
// the simulator's port sends a scenario's scans.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zx {

struct SerialOpenResult {
    enum class Kind { Opened, NotFound, AccessDenied, OtherError };
    Kind kind = Kind::Opened;
    int systemCode = 0;  // errno of the failed open, 0 when unknown

    bool Opened() const { return kind == Kind::Opened; }
};

class SerialScannerBackend {
  public:
    using DataHandler = std::function<void(std::string_view received)>;

    virtual ~SerialScannerBackend() = default;
    // Port names (paths such as /dev/ttyACM0) in a stable order.
    virtual std::vector<std::string> AvailablePorts() = 0;
    // Closes a port that is open, then opens `port`; `onData` receives each batch of bytes that
    // has arrived, on the thread that opened the port, until Close().
    virtual SerialOpenResult Open(const std::string& port, DataHandler onData) = 0;
    virtual void Close() = 0;
};

}  // namespace zx
