#pragma once
// COM-port scanners through QSerialPort: ports from QSerialPortInfo, sorted by their path so
// the list keeps its order between runs; a port path QSerialPortInfo does not list (a pty, a
// /dev/serial/by-id link) opens as well. Received bytes are handed on from the thread that
// opened the port (its event loop must run).

#include <memory>

#include "device/scanner/SerialScannerBackend.h"

class QSerialPort;

namespace zx {

class QtSerialScanner : public SerialScannerBackend {
  public:
    QtSerialScanner();
    ~QtSerialScanner() override;

    std::vector<std::string> AvailablePorts() override;
    SerialOpenResult Open(const std::string& port, DataHandler onData) override;
    void Close() override;

  private:
    std::unique_ptr<QSerialPort> port_;
};

}  // namespace zx
