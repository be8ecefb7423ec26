/*
 * Opens handles on the single virtual controller, returning null while it is absent or when the
 * asked IDs are not the controller's; each handle remembers the unplug count at its open.
 */
#include "sim/backend/SimUsbBackend.h"

#include "sim/backend/SimUsbDeviceHandle.h"

namespace zx {

SimUsbBackend::SimUsbBackend(std::shared_ptr<sim::VirtualController> controller)
    : controller_(std::move(controller)) {}

std::shared_ptr<UsbDeviceHandle> SimUsbBackend::open(std::uint16_t vendorId, std::uint16_t productId) {
    if (!controller_->present() || vendorId != sim::kControllerVendorId || productId != sim::kControllerProductId) {
        return nullptr;
    }
    return std::make_shared<SimUsbDeviceHandle>(controller_);
}

}  // namespace zx
