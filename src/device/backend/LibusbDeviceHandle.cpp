/*
 * Wraps one open libusb device, owning both its context and its handle. OUT reports are sent
 * synchronously, except from inside the IN handler, where they are submitted asynchronously and
 * counted in outInFlight_. IN data comes through one reusable transfer. submitInterruptIn must run
 * before resubmitInterruptIn, and its callback runs only while some thread is inside handleEvents.
 * close cancels the IN transfer, releases the claimed interface and gives back any detached kernel
 * driver. The destructor then keeps handling events until the transfers are done or the wait runs
 * out.
 */
#include "device/backend/LibusbDeviceHandle.h"

#include <libusb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zx {

namespace {

// Set while this thread runs the IN handler. libusb runs completions on whichever thread is
// handling its events: the receive loop, or a thread waiting in its own synchronous transfer
// (libusb lets such a thread handle the events itself when no other thread does). There a
// synchronous transfer is refused (LIBUSB_ERROR_BUSY), so the handler's reports go out
// asynchronously.
thread_local bool tl_inHandler = false;

// Upper bound on how long the destructor waits for transfers still in flight.
constexpr auto kCancelWait = std::chrono::milliseconds(1000);

UsbTransferStatus ToStatus(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED: return UsbTransferStatus::Completed;
        case LIBUSB_TRANSFER_TIMED_OUT: return UsbTransferStatus::TimedOut;
        case LIBUSB_TRANSFER_CANCELLED: return UsbTransferStatus::Cancelled;
        case LIBUSB_TRANSFER_STALL: return UsbTransferStatus::Stall;
        case LIBUSB_TRANSFER_NO_DEVICE: return UsbTransferStatus::NoDevice;
        case LIBUSB_TRANSFER_OVERFLOW: return UsbTransferStatus::Overflow;
        case LIBUSB_TRANSFER_ERROR: break;
    }
    // LIBUSB_TRANSFER_ERROR, and any status not listed, maps to Error.
    return UsbTransferStatus::Error;
}

}  // namespace

LibusbDeviceHandle::LibusbDeviceHandle(libusb_context* context, libusb_device_handle* handle)
    : context_(context), handle_(handle) {}

LibusbDeviceHandle::~LibusbDeviceHandle() {
    close();
    // The cancelled IN transfer and any OUT report still on its way must complete before
    // their memory and the handle go away.
    const auto end = std::chrono::steady_clock::now() + kCancelWait;
    // Events are handled in steps of 50 ms until both counts drop to zero or one second has
    // passed.
    while ((inFlight_ || outInFlight_ > 0) && std::chrono::steady_clock::now() < end) {
        handleEvents(std::chrono::milliseconds(50));
    }
    // The IN transfer is freed only after it has completed; while it is still in flight, libusb
    // may yet write to it.
    if (inTransfer_ != nullptr && !inFlight_) libusb_free_transfer(inTransfer_);
    libusb_close(handle_);
    // The context goes last, because the handle belongs to it.
    libusb_exit(context_);
}

int LibusbDeviceHandle::deviceDescriptor(UsbDeviceDescriptor& out) {
    libusb_device_descriptor d{};
    if (const int rc = libusb_get_device_descriptor(libusb_get_device(handle_), &d); rc < 0) return rc;
    // Each 16-bit field is split into a low and a high byte: bcdUSB 0x0200 gives 0x00, then 0x02.
    out = {d.bLength,
           d.bDescriptorType,
           static_cast<std::uint8_t>(d.bcdUSB & 0xFF),
           static_cast<std::uint8_t>(d.bcdUSB >> 8),
           d.bDeviceClass,
           d.bDeviceSubClass,
           d.bDeviceProtocol,
           d.bMaxPacketSize0,
           static_cast<std::uint8_t>(d.idVendor & 0xFF),
           static_cast<std::uint8_t>(d.idVendor >> 8),
           static_cast<std::uint8_t>(d.idProduct & 0xFF),
           static_cast<std::uint8_t>(d.idProduct >> 8),
           static_cast<std::uint8_t>(d.bcdDevice & 0xFF),
           static_cast<std::uint8_t>(d.bcdDevice >> 8),
           d.iManufacturer,
           d.iProduct,
           d.iSerialNumber,
           d.bNumConfigurations};
    return 0;
}

int LibusbDeviceHandle::claimInterface(int interfaceNumber) {
    // After close, every claim is refused as if the device were gone.
    if (closed_) return LIBUSB_ERROR_NO_DEVICE;
    std::lock_guard lock(claimMutex_);
    if (claimed_ == interfaceNumber) return libusb_claim_interface(handle_, interfaceNumber);  // held already
    // A kernel driver that is detached is remembered in detached_, so that close can attach it
    // again.
    if (libusb_kernel_driver_active(handle_, interfaceNumber) == 1) {
        const int rc = libusb_detach_kernel_driver(handle_, interfaceNumber);
        // NOT_FOUND: the driver let go in between, and there is nothing to give back later.
        if (rc != 0 && rc != LIBUSB_ERROR_NOT_FOUND) return rc;
        if (rc == 0) detached_ = interfaceNumber;
    }
    const int rc = libusb_claim_interface(handle_, interfaceNumber);
    if (rc == 0) {
        claimed_ = interfaceNumber;
    } else if (detached_ == interfaceNumber) {
        // When the claim fails, the driver detached for it is attached again and forgotten.
        libusb_attach_kernel_driver(handle_, interfaceNumber);  // not ours after all: give it back
        detached_ = -1;
    }
    return rc;
}

int LibusbDeviceHandle::stringDescriptorAscii(std::uint8_t index, std::string& out) {
    unsigned char text[256] = {};
    // At most 255 bytes are read into a zeroed 256-byte buffer, and `out` receives exactly the rc
    // bytes returned.
    const int rc = libusb_get_string_descriptor_ascii(handle_, index, text, 255);
    if (rc < 0) return rc;
    out.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(rc));
    return rc;
}

int LibusbDeviceHandle::interruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, int& transferred,
                                     unsigned timeoutMs) {
    transferred = 0;
    if (closed_) return LIBUSB_ERROR_NO_DEVICE;
    if (tl_inHandler) {
        const int rc = submitOutAsync(endpoint, data);
        // From inside the handler, `transferred` reports the full length once the transfer is
        // submitted, not once it has been delivered.
        if (rc == 0) transferred = static_cast<int>(data.size());
        return rc;
    }
    // The data is copied because libusb takes a non-const buffer.
    std::vector<std::uint8_t> buffer(data.begin(), data.end());
    return libusb_interrupt_transfer(handle_, endpoint, buffer.data(), static_cast<int>(buffer.size()), &transferred,
                                     timeoutMs);
}

int LibusbDeviceHandle::submitOutAsync(std::uint8_t endpoint, std::span<const std::uint8_t> data) {
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (transfer == nullptr) return LIBUSB_ERROR_NO_MEM;
    // The buffer comes from malloc because LIBUSB_TRANSFER_FREE_BUFFER releases it with free when
    // the transfer is freed. The transfer's time-out is 200 ms.
    auto* buffer = static_cast<unsigned char*>(std::malloc(data.size()));
    if (buffer == nullptr) {
        libusb_free_transfer(transfer);
        return LIBUSB_ERROR_NO_MEM;
    }
    std::memcpy(buffer, data.data(), data.size());
    libusb_fill_interrupt_transfer(transfer, handle_, endpoint, buffer, static_cast<int>(data.size()),
                                   &LibusbDeviceHandle::OutCallback, this, 200);
    transfer->flags = LIBUSB_TRANSFER_FREE_BUFFER | LIBUSB_TRANSFER_FREE_TRANSFER;
    // The count goes up before the submit, so a completion on another thread can never decrement
    // it before the increment.
    ++outInFlight_;
    const int rc = libusb_submit_transfer(transfer);
    if (rc < 0) {
        --outInFlight_;
        libusb_free_transfer(transfer);  // frees the buffer too
    }
    return rc;
}

void LibusbDeviceHandle::OutCallback(libusb_transfer* transfer) {
    // Every completion, whatever its status, lowers the count; libusb then frees the transfer and
    // its buffer because of the flags.
    --static_cast<LibusbDeviceHandle*>(transfer->user_data)->outInFlight_;
}

int LibusbDeviceHandle::submitInterruptIn(std::uint8_t endpoint, std::size_t length, InHandler handler) {
    if (closed_) return LIBUSB_ERROR_NO_DEVICE;
    // One IN transfer is allocated once and reused; each call replaces its buffer, length,
    // endpoint and handler. A time-out of 0 means the transfer waits without limit.
    if (inTransfer_ == nullptr) inTransfer_ = libusb_alloc_transfer(0);
    if (inTransfer_ == nullptr) return LIBUSB_ERROR_NO_MEM;
    inBuffer_.assign(length, 0);
    handler_ = std::move(handler);
    libusb_fill_interrupt_transfer(inTransfer_, handle_, endpoint, inBuffer_.data(), static_cast<int>(length),
                                   &LibusbDeviceHandle::InCallback, this, 0);
    return resubmitInterruptIn();
}

int LibusbDeviceHandle::resubmitInterruptIn() {
    if (closed_) return LIBUSB_ERROR_NO_DEVICE;
    // inFlight_ is set before the submit, so a completion that comes at once cannot have its clear
    // overwritten.
    inFlight_ = true;
    const int rc = libusb_submit_transfer(inTransfer_);
    if (rc < 0) inFlight_ = false;
    return rc;
}

// The callback does not resubmit: IN data keeps coming only when resubmitInterruptIn is called
// again.
void LibusbDeviceHandle::InCallback(libusb_transfer* transfer) {
    auto* self = static_cast<LibusbDeviceHandle*>(transfer->user_data);
    self->inFlight_ = false;
    const auto length = static_cast<std::size_t>(std::max(transfer->actual_length, 0));
    // A negative actual length counts as 0, and the view never reaches past the buffer.
    const std::span<const std::uint8_t> data(self->inBuffer_.data(), std::min(length, self->inBuffer_.size()));
    if (!self->handler_) return;
    // The flag makes any interruptOut called from inside the handler go out asynchronously. It is
    // cleared once the handler returns.
    tl_inHandler = true;
    self->handler_(ToStatus(transfer->status), data);
    tl_inHandler = false;
}

int LibusbDeviceHandle::handleEvents(std::chrono::milliseconds timeout) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    // 50 ms becomes 0 s and 50000 µs. With no completion flag, the call returns after one round of
    // events or when the time-out ends.
    timeval tv{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
    return libusb_handle_events_timeout_completed(context_, &tv, nullptr);
}

void LibusbDeviceHandle::close() {
    // exchange makes close do its work only once, whether it is first called directly or from the
    // destructor.
    if (closed_.exchange(true)) return;
    // The cancelled transfer still completes through InCallback, which clears inFlight_; the
    // destructor waits for that.
    if (inFlight_) libusb_cancel_transfer(inTransfer_);
    std::lock_guard lock(claimMutex_);
    if (claimed_ >= 0) libusb_release_interface(handle_, claimed_);
    claimed_ = -1;
    // Fails harmlessly when the device is gone.
    if (detached_ >= 0) libusb_attach_kernel_driver(handle_, detached_);
    detached_ = -1;
}

}  // namespace zx
