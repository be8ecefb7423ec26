#pragma once
// UsbBackend over the in-process virtual controller (the simulation and the transport tests).

#include <memory>

#include "device/backend/UsbBackend.h"
#include "sim/VirtualController.h"

namespace zx {

class SimUsbBackend : public UsbBackend {
public:
    explicit SimUsbBackend(std::shared_ptr<sim::VirtualController> controller);
    std::shared_ptr<UsbDeviceHandle> open(std::uint16_t vendorId, std::uint16_t productId) override;

private:
    std::shared_ptr<sim::VirtualController> controller_;
};

}  // namespace zx
