#pragma once
// The controller's USB link: 64-byte command reports out on endpoint 0x02, a continuously
// resubmitted 64-byte interrupt IN transfer on endpoint 0x81 serviced by the receive loop
// thread, one pending request matched to the next answer, and the assembly of the 56 stream
// packets of a frame into 3328 bytes (1664 little-endian values).
//
// Requests assume one outstanding request at a time; callers ensure it by running controller
// traffic from one thread at a time.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "device/backend/UsbBackend.h"
#include "device/controller/AutoResetEvent.h"
#include "device/controller/FrameStream.h"
#include "device/controller/ControllerDevice.h"
#include "device/controller/TransportListener.h"

namespace zx {

class UsbTransport {
public:
    static constexpr std::size_t kReportSize = 64;
    static constexpr std::size_t kFrameBytes = 2 * kStreamValues;  // 3328
    static constexpr int kInterface = 1;
    static constexpr std::uint8_t kOutEndpoint = 0x02;
    static constexpr std::uint8_t kInEndpoint = 0x81;
    static constexpr unsigned kOutTimeoutMs = 200;
    static constexpr std::chrono::milliseconds kAnswerTimeout{200};
    static constexpr std::chrono::milliseconds kEventTimeout{1000};
    // Results of our own besides the library's error codes.
    static constexpr int kTimeout = -100;
    static constexpr int kWaitFailed = -99;
    static constexpr int kNotLinked = 5;
    static constexpr int kNoHandle = -1;
    static constexpr int kReceiveStillRunning = -12;
    static constexpr int kWrongManufacturer = -100;
    static constexpr int kWrongProduct = -101;

    using Report = std::array<std::uint8_t, kReportSize>;

    explicit UsbTransport(UsbBackend& backend, TransportListener* listener = nullptr);
    ~UsbTransport();
    UsbTransport(const UsbTransport&) = delete;
    UsbTransport& operator=(const UsbTransport&) = delete;

    int Open(std::uint16_t vendorId, std::uint16_t productId, const std::string& manufacturer,
             const std::string& product);
    void Close();
    // Sends one report (zero-padded to 64 bytes) and, unless noWait, waits for its answer.
    int Request(std::span<const std::uint8_t> request, Report* answer, bool noWait);

    bool IsOpen() const;
    bool IsLinked() const { return linked_; }
    // The controller was reported removed: requests fail with "not linked" until the next open.
    void ClearLinked() { linked_ = false; }
    bool IsReceiving() const { return loopRunning_; }
    // Counts successful opens: each link has its own number. A failure of a link (its receive
    // failed, or a request found the device gone) keeps the number of the link it happened on,
    // so a late report of it can be told from the link that has replaced it.
    std::uint64_t LinkGeneration() const { return linkGeneration_; }
    std::uint64_t FailedLinkGeneration() const { return failedGeneration_; }
    // No working link: none is open, or the current one was reported removed, has failed, or
    // does not receive (its controller object exists only while it does).
    bool LinkLost() const;
    bool IsStreaming() const { return streamFlag_ == 1; }
    // Byte 7 of the device descriptor: endpoint 0's packet size, which bounds memory requests.
    std::uint8_t Ep0PacketSize() const { return ep0PacketSize_; }

    // The controller object: created empty when an open starts receiving, deleted on close.
    // Callers keep their copy alive across a close; null while no link receives.
    std::shared_ptr<ControllerDevice> Device() const;

    // The response event: released and awaited by an acquisition restart, so that a request
    // that might still wait for an answer lets go first. A request let go that way takes
    // whatever answer came last, so whoever reads must know a release happened: they count.
    void SignalResponse() {
        ++responseReleases_;
        responseReady_.set();
    }
    std::uint64_t ResponseReleases() const { return responseReleases_; }
    bool WaitResponse(std::chrono::milliseconds timeout) { return responseReady_.waitFor(timeout); }

    // The frame-ready event and the last assembled frame.
    void ResetFrameReady() { frameReady_.reset(); }
    void SignalFrameReady() { frameReady_.set(); }
    bool WaitFrameReady(std::chrono::milliseconds timeout) { return frameReady_.waitFor(timeout); }
    // Copies the frame, the whole stream of 32 × 52 values; returns how many bytes were copied.
    std::size_t CopyFrame(std::span<std::uint8_t> out) const;

private:
    int StartReceiving(const std::shared_ptr<UsbDeviceHandle>& handle);
    void ReceiveLoop(std::shared_ptr<UsbDeviceHandle> handle);
    void OnReceive(UsbDeviceHandle& handle, UsbTransferStatus status, std::span<const std::uint8_t> data,
                   std::uint64_t generation);
    void OnStreamPacket(const Report& report);
    void ForgetHandle();
    // A request found the device gone: the link it was made on has failed.
    int NoteGone(const std::shared_ptr<UsbDeviceHandle>& handle, int rc);
    std::shared_ptr<UsbDeviceHandle> Handle() const;

    UsbBackend& backend_;
    TransportListener* listener_;

    mutable std::mutex handleMutex_;
    std::shared_ptr<UsbDeviceHandle> handle_;
    std::shared_ptr<ControllerDevice> device_;
    std::atomic<bool> linked_{false};
    std::atomic<std::uint64_t> linkGeneration_{0};
    std::atomic<std::uint64_t> failedGeneration_{0};
    std::atomic<std::uint8_t> ep0PacketSize_{0};

    static constexpr std::chrono::milliseconds kLoopEndGrace{100};
    std::mutex loopMutex_;  // guards the thread object
    std::condition_variable loopEnded_;
    std::thread loopThread_;
    std::atomic<bool> loopRunning_{false};
    std::atomic<int> stopFlag_{0};  // 0 run, 2 stop

    AutoResetEvent responseReady_;
    std::atomic<std::uint64_t> responseReleases_{0};
    std::mutex responseMutex_;
    Report response_{};

    std::atomic<int> streamFlag_{0};
    std::array<std::uint8_t, kFrameBytes> assembly_{};  // receive thread only
    mutable std::mutex frameMutex_;
    std::array<std::uint8_t, kFrameBytes> frame_{};
    AutoResetEvent frameReady_;
};

}  // namespace zx
