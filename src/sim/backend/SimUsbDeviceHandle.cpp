/*
 * Implements a libusb-like handle over the virtual controller: descriptor queries and OUT
 * transfers act at once, while the IN transfer is armed by submit or resubmit and completed inside
 * handleEvents from the controller's IN endpoint. Every call first checks that the handle is
 * usable, so after a close, an unplug or a replug it answers no-device.
 */
#include "sim/backend/SimUsbDeviceHandle.h"

#include <algorithm>
#include <thread>

namespace zx {

SimUsbDeviceHandle::SimUsbDeviceHandle(std::shared_ptr<sim::VirtualController> controller)
    : controller_(std::move(controller)), unplugsAtOpen_(controller_->unplugs()) {}

int SimUsbDeviceHandle::deviceDescriptor(UsbDeviceDescriptor& out) {
    if (!usable()) return usb_error::kNoDevice;
    out = controller_->deviceDescriptor();
    return 0;
}

int SimUsbDeviceHandle::claimInterface(int interfaceNumber) {
    if (!usable()) return usb_error::kNoDevice;
    // Only interface 1 can be claimed.
    return interfaceNumber == 1 ? 0 : usb_error::kNotFound;
}

int SimUsbDeviceHandle::stringDescriptorAscii(std::uint8_t index, std::string& out) {
    if (!usable()) return usb_error::kNoDevice;
    out = controller_->stringDescriptor(index);
    return static_cast<int>(out.size());
}

int SimUsbDeviceHandle::interruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, int& transferred,
                                     unsigned /*timeoutMs*/) {
    transferred = 0;
    if (!usable()) return usb_error::kNoDevice;
    if (endpoint != sim::kControllerOutEndpoint) return usb_error::kNotFound;
    // The report goes to the controller on the calling thread; the timeout is unused.
    controller_->receiveOut(data);
    transferred = static_cast<int>(data.size());
    return 0;
}

int SimUsbDeviceHandle::submitInterruptIn(std::uint8_t endpoint, std::size_t length, InHandler handler) {
    if (!usable()) return usb_error::kNoDevice;
    if (endpoint != sim::kControllerInEndpoint) return usb_error::kNotFound;
    {
        std::lock_guard lock(handlerMutex_);
        handler_ = std::move(handler);
        // Guarded because handleEvents reads handler and length from the event thread.
        inLength_ = length;
    }
    inFlight_ = true;
    return 0;
}

int SimUsbDeviceHandle::resubmitInterruptIn() {
    if (!usable()) return usb_error::kNoDevice;
    inFlight_ = true;
    return 0;
}

int SimUsbDeviceHandle::handleEvents(std::chrono::milliseconds timeout) {
    const auto deadline = sim::SimClock::now() + timeout;
    InHandler handler;
    std::size_t length = 0;
    {
        std::lock_guard lock(handlerMutex_);
        handler = handler_;
        length = inLength_;
    }
    // With nothing in flight it idles at most 10 ms, less if the deadline is nearer, so the event
    // loop does not spin.
    if (!inFlight_ || !handler) {
        std::this_thread::sleep_until(std::min(deadline, sim::SimClock::now() + std::chrono::milliseconds(10)));
        return 0;
    }
    // An injected IN failure is consumed only by a usable handle; the transfer then completes with
    // Error below.
    if (usable() && !controller_->consumeInFailure()) {
        const auto take = controller_->inEndpoint().take(deadline);
        if (take.outcome == sim::UsbInEndpoint::Outcome::Report) {
            // Cleared before the handler runs so the handler may resubmit; a report longer than
            // the submitted length is cut to it.
            inFlight_ = false;
            handler(UsbTransferStatus::Completed, std::span(take.report).first(std::min(length, take.report.size())));
            return 0;
        }
        // A timeout leaves the transfer in flight for the next call.
        if (take.outcome == sim::UsbInEndpoint::Outcome::Timeout) return 0;
        // The endpoint was woken, for instance by another handle's close, while this handle stays
        // usable: the transfer keeps waiting on a later call.
        if (usable()) return 0;  // woken for another reason
    }
    inFlight_ = false;
    // Closed is checked first, so a close always cancels; a device still attached means an
    // injected error; otherwise the device is gone.
    handler(closed_      ? UsbTransferStatus::Cancelled
            : attached() ? UsbTransferStatus::Error
                         : UsbTransferStatus::NoDevice,
            {});
    return 0;
}

void SimUsbDeviceHandle::close() {
    closed_ = true;
    // Waking the endpoint frees an event thread blocked in take, so the cancellation is reported
    // promptly.
    controller_->inEndpoint().wake();
}

}  // namespace zx
