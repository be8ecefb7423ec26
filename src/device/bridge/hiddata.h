#pragma once
// Discovery of the tester bridge and raw report I/O on its HID interface.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "device/backend/HidBackend.h"

namespace zx {

class hiddata {
  public:
    explicit hiddata(std::shared_ptr<HidBackend> backend);
    virtual ~hiddata();
    hiddata(const hiddata&) = delete;
    hiddata& operator=(const hiddata&) = delete;

  protected:
    // Opens the first enumerated interface with these IDs whose manufacturer and product strings,
    // narrowed to 8 bits, equal the given ones byte for byte. Interfaces whose strings cannot be
    // read or that cannot be opened are skipped. Any handle held before is closed first.
    bool openDevice(std::uint16_t vendorId, std::uint16_t productId, std::string_view manufacturer,
                    std::string_view product);
    void closeDevice();
    bool deviceOpen() const { return device_ != nullptr; }

    // Writes one report; a result code of zx::bridge::result.
    int writeReport(const HidReport& report);
    // Reads one input report into the receive buffer, waiting at most `timeout`; on success
    // lastReport() points at it (report ID first). A result code of zx::bridge::result.
    int readReport(std::chrono::milliseconds timeout);
    // Drops input reports that are already waiting (late answers of an earlier exchange), so the
    // next read gets the answer to the next command.
    void discardPendingInput();
    const std::uint8_t* lastReport() const { return lastReport_; }

  private:
    std::shared_ptr<HidBackend> backend_;
    std::unique_ptr<HidDevice> device_;
    std::array<std::uint8_t, 256> receiveBuffer_{};
    const std::uint8_t* lastReport_ = nullptr;
};

}  // namespace zx
