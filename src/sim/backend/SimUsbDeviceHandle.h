#pragma once
// One open handle on the virtual controller. The IN transfer is modelled like libusb's: it
// completes once per submission, during handleEvents(), and a close cancels it.

#include <atomic>
#include <memory>
#include <mutex>

#include "device/backend/UsbBackend.h"
#include "sim/VirtualController.h"

namespace zx {

class SimUsbDeviceHandle : public UsbDeviceHandle {
public:
    explicit SimUsbDeviceHandle(std::shared_ptr<sim::VirtualController> controller);

    int deviceDescriptor(UsbDeviceDescriptor& out) override;
    int claimInterface(int interfaceNumber) override;
    int stringDescriptorAscii(std::uint8_t index, std::string& out) override;
    int interruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, int& transferred,
                     unsigned timeoutMs) override;
    int submitInterruptIn(std::uint8_t endpoint, std::size_t length, InHandler handler) override;
    int resubmitInterruptIn() override;
    int handleEvents(std::chrono::milliseconds timeout) override;
    void close() override;

private:
    // The device this handle was opened on is still on the bus: not unplugged since (a replug
    // brings a new device, which needs a new handle).
    bool attached() const { return controller_->present() && controller_->unplugs() == unplugsAtOpen_; }
    bool usable() const { return !closed_ && attached(); }

    std::shared_ptr<sim::VirtualController> controller_;
    std::uint64_t unplugsAtOpen_;
    std::mutex handlerMutex_;
    InHandler handler_;
    std::size_t inLength_ = 0;
    std::atomic<bool> inFlight_{false};
    std::atomic<bool> closed_{false};
};

}  // namespace zx
