#pragma once
// A simulated COM-port scanner: one port, kPortName, whose received bytes are what Send()
// is given. Any other port does not exist.

#include "device/scanner/SerialScannerBackend.h"

namespace zx::sim {

class SimSerialScanner : public SerialScannerBackend {
  public:
    static constexpr const char* kPortName = "/dev/ttySIM0";

    std::vector<std::string> AvailablePorts() override { return {kPortName}; }
    SerialOpenResult Open(const std::string& port, DataHandler onData) override;
    void Close() override;

    // On the caller's thread (the thread that opened the port); dropped while it is closed.
    void Send(std::string_view bytes);

  private:
    DataHandler onData_;
};

}  // namespace zx::sim
