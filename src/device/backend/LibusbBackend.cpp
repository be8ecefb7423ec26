/*
 * Opens the first device with the given IDs in a libusb context of its own, which the returned
 * handle takes over. If the context cannot be created or no device opens, any context is released
 * and null is returned.
 */
#include "device/backend/LibusbBackend.h"

#include <libusb.h>

#include "device/backend/LibusbDeviceHandle.h"

namespace zx {

std::shared_ptr<UsbDeviceHandle> LibusbBackend::open(std::uint16_t vendorId, std::uint16_t productId) {
    libusb_context* context = nullptr;
    if (libusb_init(&context) < 0) return nullptr;
    libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, vendorId, productId);
    if (handle == nullptr) {
        libusb_exit(context);
        return nullptr;
    }
    return std::make_shared<LibusbDeviceHandle>(context, handle);
}

}  // namespace zx
