#pragma once
// The virtual maXTouch controller behind its USB face: the device and string descriptors,
// the command reports of the OUT endpoint (0x02) and the reports of the IN endpoint (0x81),
// byte for byte as a real controller exchanges them:
//   0x51  memory read / write of the register space
//   0xE1  start a frame stream: ack 0x01 0xE1, then 56 packets of the 1664 node values (the
//         readings; after the diagnostic code 0x08 the signal changes, signed)
//   0xE2  end of stream: ack 0x01 0xE2 (queued behind the packets still in flight)
// Behind the memory access the objects behave like the firmware's (ControllerFirmware); a
// reset makes the device drop off the bus for a moment and come back with the configuration
// last backed up.
// Thread-safe: OUT reports arrive from the host's request threads while the IN endpoint is
// drained by the host's event thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sim/ControllerFirmware.h"
#include "sim/ControllerRegisterMap.h"
#include "sim/PanelModel.h"
#include "sim/UsbInEndpoint.h"

namespace zx::sim {

constexpr std::uint16_t kControllerVendorId = 0x03EB;
constexpr std::uint16_t kControllerProductId = 0x212C;
constexpr std::uint8_t kControllerOutEndpoint = 0x02;
constexpr std::uint8_t kControllerInEndpoint = 0x81;
constexpr int kStreamPackets = 56;
constexpr std::uint8_t kSignalChangeCode = 0x08;

class VirtualController {
  public:
    static constexpr std::chrono::milliseconds kDefaultResetDowntime{200};

    // One memory write as the host sent it, whether or not it was accepted.
    struct MemoryWrite {
        std::uint16_t address;
        std::vector<std::uint8_t> data;
        bool accepted;
    };
    static constexpr std::size_t kWriteLogDepth = 256;

    explicit VirtualController(const ControllerIdentity& identity = {},
                               std::shared_ptr<PanelModel> panel = std::make_shared<PanelModel>(),
                               std::vector<ObjectSpec> objects = ControllerRegisterMap::DefaultObjects());

    // USB identity.
    std::array<std::uint8_t, 18> deviceDescriptor() const;
    std::string stringDescriptor(std::uint8_t index) const;
    std::uint8_t ep0PacketSize() const { return ep0PacketSize_; }

    // One OUT report from the host (shorter reports are zero-padded, longer ones cut).
    void receiveOut(std::span<const std::uint8_t> report);
    UsbInEndpoint& inEndpoint() { return in_; }

    // Timing model: one IN report per interval; zero for tests that need no latency.
    void setReportInterval(std::chrono::microseconds interval) { in_.setInterval(interval); }

    // Direct access for tests while no request is in flight.
    ControllerRegisterMap& registers() { return registers_; }
    // Changes the register space as delivered: the change survives a reset.
    void configure(const std::function<void(ControllerRegisterMap&)>& change);
    PanelModel& panel() { return *panel_; }
    int framesStreamed() const { return framesStreamed_.load(); }
    // OUT reports taken so far (a host's requests, counted for tests that fault one of them).
    int requestsTaken() const { return requestsTaken_.load(); }

    // Object behaviour, configured while the host may be talking to the device.
    void setSelfTestAnswer(std::uint8_t testCode, const SelfTestAnswer& answer);
    // The self test takes its command but never reports (test fault).
    void setSelfTestSilent(bool silent);
    // The diagnostic byte never returns to 0 (test fault).
    void setDiagnosticStuck(bool stuck);
    // Start-stream commands are taken but never answered: no frame arrives while the device
    // stays linked (test fault).
    void setStreamSilent(bool silent) { streamSilent_ = silent; }
    void setPageFault(std::optional<PageFault> fault);
    // Reads or writes that touch the object are answered as failed; a refused write changes
    // nothing (test faults).
    void setReadsRefused(std::uint8_t objectType, bool refused);
    void setWritesRefused(std::uint8_t objectType, bool refused);
    void queueMessage(std::uint8_t type, std::uint8_t instance, std::span<const std::uint8_t> payload);
    std::size_t pendingMessages() const;
    int backups() const;
    int resets() const { return resets_.load(); }
    int bootloaderResets() const { return bootloaderResets_.load(); }
    void setResetDowntime(std::chrono::milliseconds downtime) { resetDowntime_ = downtime; }
    std::vector<MemoryWrite> memoryWrites() const;

    // Fault switches for tests.
    // An unplugged controller fails the IN transfer in flight with "no device" and loses the
    // reports it had not delivered yet; handles opened before stay dead after a replug.
    void setPresent(bool present);
    // False while unplugged and during the moment a reset takes.
    bool present() const;
    // How often it has been unplugged: a handle opened before the last unplug is dead.
    std::uint64_t unplugs() const { return unplugs_.load(); }
    // `action` runs on the sending thread when the `count`-th OUT report from now arrives,
    // before the controller takes it (a test's unplug or other fault at an exact request); an
    // action that unplugs the controller leaves the report untaken.
    void atRequest(int count, std::function<void()> action);
    void setStrings(std::string manufacturer, std::string product);
    void setEp0PacketSize(std::uint8_t size) { ep0PacketSize_ = size; }
    // A link lost in the middle of a configuration sequence: the controller lets this many more
    // memory writes through, takes the one after them without answering and drops off the bus.
    // Negative: never.
    void unplugAfterWrites(int writes) { unplugAfterWrites_ = writes; }
    void swallowNextAnswer() { swallowNext_ = true; }
    // The next answer is replaced by this report.
    void replaceNextAnswer(const UsbReport& report);
    // The host's next IN transfer completes with an error instead of data.
    void failNextInTransfer() { failNextIn_ = true; }
    bool consumeInFailure() { return failNextIn_.exchange(false); }
    // Queues a report as it stands (garbage, all-zero or duplicated reports).
    void injectInReport(const UsbReport& report) { in_.push(report); }

  private:
    void answer(const UsbReport& report);
    void memoryAccess(const UsbReport& request);
    void startStream();
    void restart(ControllerFirmware::Reaction reaction);
    void logWrite(std::uint16_t address, std::span<const std::uint8_t> data, bool accepted);
    void runRequestAction();
    bool touches(const std::set<std::uint8_t>& objects, std::uint16_t address, std::size_t count) const;

    std::mutex commandMutex_;
    mutable std::mutex mutex_;
    ControllerRegisterMap registers_;
    std::shared_ptr<PanelModel> panel_;
    ControllerFirmware firmware_;
    std::vector<MemoryWrite> writes_;
    std::set<std::uint8_t> refusedReads_;
    std::set<std::uint8_t> refusedWrites_;
    std::atomic<SimClock::rep> absentUntil_{0};
    std::atomic<std::chrono::milliseconds> resetDowntime_{kDefaultResetDowntime};
    std::atomic<int> resets_{0};
    std::atomic<int> bootloaderResets_{0};
    UsbInEndpoint in_;
    std::string manufacturer_ = "Atmel";
    std::string product_ = "Atmel maXTouch Control";
    std::atomic<std::uint8_t> ep0PacketSize_{64};
    std::atomic<bool> present_{true};
    std::atomic<std::uint64_t> unplugs_{0};
    std::mutex actionMutex_;
    int requestsUntilAction_ = 0;  // 0: none armed
    std::function<void()> requestAction_;
    std::atomic<bool> swallowNext_{false};
    std::atomic<bool> streamSilent_{false};
    std::mutex replacementMutex_;  // answer() runs with mutex_ held
    std::optional<UsbReport> replacement_;
    std::atomic<bool> failNextIn_{false};
    std::atomic<int> unplugAfterWrites_{-1};
    std::atomic<int> framesStreamed_{0};
    std::atomic<int> requestsTaken_{0};
};

}  // namespace zx::sim
