#pragma once
// The seam between the bridge link and the library that reaches HID devices. It is cut at the
// level of the hidapi calls the link makes (enumerate with strings, open a path, write one
// 65-byte report, read one report with a time-out), so the same link code runs over hidapi
// (real bridge, or the virtual bridge under umockdev) and over the in-process simulator.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zx {

// Report ID (byte 0) followed by the 64-byte payload.
using HidReport = std::array<std::uint8_t, 65>;

struct HidDeviceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // Empty when the device's string could not be read.
    std::optional<std::wstring> manufacturer;
    std::optional<std::wstring> product;
};

class HidDevice {
  public:
    virtual ~HidDevice() = default;
    // Writes the whole report in one call; the number of bytes written, or negative on failure.
    virtual int write(const HidReport& report) = 0;
    // Reads one input report into `report` (byte 0 = report ID 0, then the payload), waiting at
    // most `timeout`. Returns the bytes stored, 0 when nothing arrived in time, negative when the
    // device failed or has gone.
    virtual int read(HidReport& report, std::chrono::milliseconds timeout) = 0;
};

class HidBackend {
  public:
    virtual ~HidBackend() = default;
    // Present HID interfaces with this vendor and product ID, in enumeration order.
    virtual std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Opens an enumerated path for reading and writing; null when it cannot be opened.
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
};

}  // namespace zx
