#pragma once
// UsbBackend over libusb-1.0 (the default context).

#include "device/backend/UsbBackend.h"

namespace zx {

class LibusbBackend : public UsbBackend {
public:
    std::shared_ptr<UsbDeviceHandle> open(std::uint16_t vendorId, std::uint16_t productId) override;
};

}  // namespace zx
