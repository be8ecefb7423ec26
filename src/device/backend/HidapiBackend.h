#pragma once
// HID access through hidapi's hidraw implementation.

#include "device/backend/HidBackend.h"

namespace zx {

class HidapiBackend : public HidBackend {
  public:
    HidapiBackend();
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
};

}  // namespace zx
