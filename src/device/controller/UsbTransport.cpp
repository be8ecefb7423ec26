#include "device/controller/UsbTransport.h"

#include <algorithm>

namespace zx {

namespace {
constexpr std::uint8_t kAnswerReportId = 0x01;
constexpr std::uint8_t kStreamReportId = 0x02;
constexpr std::uint8_t kStartStream = 0xE1;
constexpr std::uint8_t kEndStream = 0xE2;
constexpr std::uint8_t kStreamPacketCount = 0x38;
constexpr int kStopRequested = 2;
constexpr std::size_t kFirstPacketBytes = 59;
constexpr std::size_t kMiddlePacketBytes = 60;
constexpr std::size_t kLastPacketBytes = 29;
constexpr int kLastPacket = 56;
constexpr int kInvalidParameter = -2;  // as libusb's LIBUSB_ERROR_INVALID_PARAM
}  // namespace

UsbTransport::UsbTransport(UsbBackend& backend, TransportListener* listener)
    : backend_(backend), listener_(listener) {}

UsbTransport::~UsbTransport() {
    Close();
    std::thread loop;
    {
        std::lock_guard lock(loopMutex_);
        loop.swap(loopThread_);
    }
    if (loop.joinable()) loop.join();
}

bool UsbTransport::IsOpen() const { return Handle() != nullptr; }

std::shared_ptr<UsbDeviceHandle> UsbTransport::Handle() const {
    std::lock_guard lock(handleMutex_);
    return handle_;
}

std::shared_ptr<ControllerDevice> UsbTransport::Device() const {
    std::lock_guard lock(handleMutex_);
    return device_;
}

void UsbTransport::ForgetHandle() {
    std::shared_ptr<UsbDeviceHandle> handle;
    {
        std::lock_guard lock(handleMutex_);
        handle.swap(handle_);
        device_.reset();
    }
    linked_ = false;
    if (handle) handle->close();
}

int UsbTransport::Open(std::uint16_t vendorId, std::uint16_t productId, const std::string& manufacturer,
                       const std::string& product) {
    Close();  // never leak a handle that is still open
    std::shared_ptr<UsbDeviceHandle> handle = backend_.open(vendorId, productId);
    if (!handle) return kNoHandle;
    {
        std::lock_guard lock(handleMutex_);
        handle_ = handle;
    }
    UsbDeviceDescriptor descriptor{};
    if (const int rc = handle->deviceDescriptor(descriptor); rc < 0) {
        ForgetHandle();
        return rc;
    }
    ep0PacketSize_ = descriptor[7];
    if (const int rc = handle->claimInterface(kInterface); rc < 0) {
        ForgetHandle();
        return rc;
    }
    linked_ = true;
    ++linkGeneration_;
    std::string text;
    if (handle->stringDescriptorAscii(1, text) < 0 || text != manufacturer) {
        ForgetHandle();
        return kWrongManufacturer;
    }
    if (handle->stringDescriptorAscii(2, text) < 0 || text != product) {
        ForgetHandle();
        return kWrongProduct;
    }
    // Its outcome does not change the result of the open; a link that could not start
    // receiving gets no controller object.
    if (StartReceiving(handle) == 0) {
        std::lock_guard lock(handleMutex_);
        if (!device_) device_ = std::make_shared<ControllerDevice>();
    }
    return 0;
}

int UsbTransport::StartReceiving(const std::shared_ptr<UsbDeviceHandle>& handle) {
    std::unique_lock lock(loopMutex_);
    // A loop that was just told to stop ends within one event service; give it that long
    // rather than leave the new link without a receive.
    if (!loopEnded_.wait_for(lock, kEventTimeout + kLoopEndGrace, [this] { return !loopRunning_.load(); })) {
        return kReceiveStillRunning;
    }
    if (loopThread_.joinable()) loopThread_.join();  // the old loop has already finished
    UsbDeviceHandle* raw = handle.get();
    const std::uint64_t generation = linkGeneration_;
    const int rc = handle->submitInterruptIn(
        kInEndpoint, kReportSize, [this, raw, generation](UsbTransferStatus status, std::span<const std::uint8_t> data) {
            OnReceive(*raw, status, data, generation);
        });
    if (rc < 0) return rc;
    stopFlag_ = 0;
    streamFlag_ = 0;
    loopRunning_ = true;
    try {
        loopThread_ = std::thread(&UsbTransport::ReceiveLoop, this, handle);
    } catch (...) {
        // No thread (out of threads, std::system_error): no loop runs, and the caller hears of it.
        loopRunning_ = false;
        throw;
    }
    return 0;
}

// The loop owns its handle until it ends, so a close from another thread never pulls the
// device away from a completion that is being handled.
void UsbTransport::ReceiveLoop(std::shared_ptr<UsbDeviceHandle> handle) {
    while (stopFlag_ == 0) {
        if (handle->handleEvents(kEventTimeout) < 0) stopFlag_ = kStopRequested;
    }
    handle.reset();
    {
        std::lock_guard lock(loopMutex_);
        loopRunning_ = false;
    }
    loopEnded_.notify_all();
}

void UsbTransport::Close() {
    if (!Handle()) return;
    stopFlag_ = kStopRequested;
    ForgetHandle();
}

int UsbTransport::Request(std::span<const std::uint8_t> request, Report* answer, bool noWait) {
    const std::shared_ptr<UsbDeviceHandle> handle = Handle();
    if (!handle) return kNoHandle;
    if (!linked_) return kNotLinked;
    if (request.size() > kReportSize) return kInvalidParameter;
    if (const int rc = handle->claimInterface(kInterface); rc < 0) return NoteGone(handle, rc);

    responseReady_.reset();
    Report report{};
    std::copy(request.begin(), request.end(), report.begin());
    int sent = 0;
    if (const int rc = handle->interruptOut(kOutEndpoint, report, sent, kOutTimeoutMs); rc < 0) {
        return NoteGone(handle, rc);
    }
    if (sent < static_cast<int>(kReportSize)) return kNoHandle;

    if (noWait) {
        {
            std::lock_guard lock(responseMutex_);
            response_.fill(0);
        }
        responseReady_.set();
        return 0;
    }
    if (!responseReady_.waitFor(kAnswerTimeout)) {
        responseReady_.set();
        return kTimeout;
    }
    if (answer != nullptr) {
        std::lock_guard lock(responseMutex_);
        *answer = response_;
    }
    return 0;
}

int UsbTransport::NoteGone(const std::shared_ptr<UsbDeviceHandle>& handle, int rc) {
    if (rc != usb_error::kNoDevice) return rc;
    std::lock_guard lock(handleMutex_);
    if (handle == handle_) failedGeneration_ = linkGeneration_.load();
    return rc;
}

bool UsbTransport::LinkLost() const {
    std::lock_guard lock(handleMutex_);
    return !device_ || !linked_ || !loopRunning_ || failedGeneration_ == linkGeneration_;
}

// The whole stream is the frame, whatever the controller's matrix: its values are laid out by
// 52 Y lines, so the first X × Y × 2 bytes of a short matrix would hold only its first X lines.
std::size_t UsbTransport::CopyFrame(std::span<std::uint8_t> out) const {
    const std::size_t count = std::min(kFrameBytes, out.size());
    std::lock_guard lock(frameMutex_);
    std::copy_n(frame_.begin(), count, out.begin());
    return count;
}

void UsbTransport::OnReceive(UsbDeviceHandle& handle, UsbTransferStatus status, std::span<const std::uint8_t> data,
                             std::uint64_t generation) {
    if (status == UsbTransferStatus::Cancelled) return;
    if (status != UsbTransferStatus::Completed) {
        stopFlag_ = kStopRequested;
        failedGeneration_ = generation;
        if (listener_ != nullptr) listener_->onLinkError(static_cast<int>(status));
        return;
    }
    Report report{};  // a short report is taken as zero-padded
    std::copy_n(data.begin(), std::min(data.size(), report.size()), report.begin());

    const bool allZero = std::all_of(report.begin(), report.end(), [](std::uint8_t b) { return b == 0; });
    if (!allZero) {
        bool frameEnded = false;
        if (report[0] == kAnswerReportId && report[1] == kStartStream && streamFlag_ == 0) streamFlag_ = 1;
        if (report[0] == kAnswerReportId && report[1] == kEndStream && streamFlag_ == 1) {
            streamFlag_ = 0;
            frameEnded = true;
        }
        if (report[0] == kStreamReportId && report[2] == kStreamPacketCount && streamFlag_ == 1) {
            OnStreamPacket(report);
        }
        if (streamFlag_ == 0) {
            {
                std::lock_guard lock(responseMutex_);
                response_ = report;
            }
            responseReady_.set();
        }
        // Only now: a request made as soon as the frame is announced must not take the
        // end-of-stream acknowledgement for its own answer.
        if (frameEnded) frameReady_.set();
    }
    if (handle.resubmitInterruptIn() < 0) stopFlag_ = kStopRequested;
}

void UsbTransport::OnStreamPacket(const Report& report) {
    const int n = report[1];
    if (listener_ != nullptr) listener_->onStreamPacket(n, kStreamPacketCount);
    if (n == 1) {
        std::copy_n(report.begin() + 5, kFirstPacketBytes, assembly_.begin());
        const std::array<std::uint8_t, 2> endStream{kAnswerReportId, kEndStream};
        Request(endStream, nullptr, true);
    } else if (n >= 2 && n < kLastPacket) {
        const std::size_t at = kFirstPacketBytes + static_cast<std::size_t>(n - 2) * kMiddlePacketBytes;
        std::copy_n(report.begin() + 4, kMiddlePacketBytes, assembly_.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (n == kLastPacket) {
        std::copy_n(report.begin() + 4, kLastPacketBytes, assembly_.end() - kLastPacketBytes);
    }
    std::lock_guard lock(frameMutex_);
    frame_ = assembly_;
}

}  // namespace zx
