#pragma once
// The seam between the controller's USB transport and the library that reaches the device.
// It is cut at the level of the libusb calls the transport makes, so that the same transport
// code runs over libusb (real device, or the virtual firmware under umockdev) and over the
// in-process simulator.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace zx {

// Values as libusb's enum libusb_transfer_status, so statuses pass through unchanged.
enum class UsbTransferStatus : int {
    Completed = 0,
    Error = 1,
    TimedOut = 2,
    Cancelled = 3,
    Stall = 4,
    NoDevice = 5,
    Overflow = 6,
};

// Error codes as libusb's enum libusb_error.
namespace usb_error {
constexpr int kIo = -1;
constexpr int kNotFound = -5;
constexpr int kBusy = -6;
constexpr int kTimeout = -7;
constexpr int kNoDevice = -4;
}  // namespace usb_error

using UsbDeviceDescriptor = std::array<std::uint8_t, 18>;

class UsbDeviceHandle {
public:
    // Runs for every completed IN transfer on whichever thread handles the events: the one in
    // handleEvents, or one waiting in a synchronous interruptOut. It may call interruptOut.
    using InHandler = std::function<void(UsbTransferStatus, std::span<const std::uint8_t>)>;

    virtual ~UsbDeviceHandle() = default;

    virtual int deviceDescriptor(UsbDeviceDescriptor& out) = 0;
    virtual int claimInterface(int interfaceNumber) = 0;
    // ASCII string descriptor; returns the length or a negative error.
    virtual int stringDescriptorAscii(std::uint8_t index, std::string& out) = 0;
    // Synchronous interrupt OUT transfer; from inside the IN handler it is sent without waiting.
    virtual int interruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, int& transferred,
                             unsigned timeoutMs) = 0;
    // Allocates and submits the one asynchronous interrupt IN transfer (no time-out).
    virtual int submitInterruptIn(std::uint8_t endpoint, std::size_t length, InHandler handler) = 0;
    // Resubmits the IN transfer; called from the handler after a completion.
    virtual int resubmitInterruptIn() = 0;
    // Services events for at most the given time; completions run the handler.
    virtual int handleEvents(std::chrono::milliseconds timeout) = 0;
    // Gives the device up: the IN transfer is cancelled and the interface released. The object
    // stays valid (calls fail) until its last owner, possibly the event thread, lets it go.
    virtual void close() = 0;
};

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // The first device with this vendor and product ID, opened; null when there is none.
    virtual std::shared_ptr<UsbDeviceHandle> open(std::uint16_t vendorId, std::uint16_t productId) = 0;
};

}  // namespace zx
