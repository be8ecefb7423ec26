#pragma once
// One libusb device handle with the link's single asynchronous interrupt IN transfer.
//
// libusb forbids synchronous transfers inside a transfer callback, yet the receive handler
// sends the end-of-stream command from there, on whichever thread libusb runs it; such an OUT
// report is submitted asynchronously (fire and forget), which is what the caller asks for
// anyway since it never waits for an answer.
//
// The controller's interface is a HID interface, which the kernel's HID driver binds at
// plug-in; it cannot be claimed while the driver holds it. The driver is detached before the
// claim and attached again when the handle is closed, so the desktop gets the device back.

#include <atomic>
#include <mutex>

#include "device/backend/UsbBackend.h"

struct libusb_context;
struct libusb_device_handle;
struct libusb_transfer;

namespace zx {

class LibusbDeviceHandle : public UsbDeviceHandle {
public:
    // Takes over the context reference and the open handle.
    LibusbDeviceHandle(libusb_context* context, libusb_device_handle* handle);
    ~LibusbDeviceHandle() override;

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
    static void InCallback(libusb_transfer* transfer);
    static void OutCallback(libusb_transfer* transfer);
    int submitOutAsync(std::uint8_t endpoint, std::span<const std::uint8_t> data);

    libusb_context* context_;
    libusb_device_handle* handle_;
    libusb_transfer* inTransfer_ = nullptr;
    std::vector<std::uint8_t> inBuffer_;
    InHandler handler_;
    std::atomic<bool> inFlight_{false};
    std::atomic<bool> closed_{false};
    std::atomic<int> outInFlight_{0};
    std::mutex claimMutex_;
    int claimed_ = -1;
    int detached_ = -1;  // the interface whose kernel driver this handle detached
};

}  // namespace zx
