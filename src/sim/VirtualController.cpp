/*
 * Emulates the USB side of the controller. receiveOut takes one 64-byte OUT report at a time and
 * dispatches on byte 1: memory access, stream start, stream end, or an unknown-command answer.
 * Memory accesses go to the register map, with firmware hooks before and after reads and after
 * writes, all under mutex_. A firmware reset makes the controller absent for the reset downtime.
 * Every reply passes through answer(), where the one-shot swallow or replacement applies, into the
 * IN endpoint, which paces delivery. commandMutex_ orders whole commands; actionMutex_ and
 * replacementMutex_ guard only their one-shot hooks.
 */
#include "sim/VirtualController.h"

#include <algorithm>

namespace zx::sim {

namespace {
constexpr std::uint8_t kReportId = 0x01;
constexpr std::uint8_t kStreamReportId = 0x02;
constexpr std::uint8_t kCmdMemory = 0x51;
constexpr std::uint8_t kCmdStartStream = 0xE1;
constexpr std::uint8_t kCmdEndStream = 0xE2;
constexpr std::uint8_t kStatusReadOk = 0x00;
constexpr std::uint8_t kStatusWriteOk = 0x04;
constexpr std::uint8_t kStatusFailed = 0x02;
constexpr std::uint8_t kStatusUnknownCommand = 0xFF;
constexpr std::size_t kAnswerDataOffset = 3;
constexpr std::size_t kWriteDataOffset = 6;
}  // namespace

VirtualController::VirtualController(const ControllerIdentity& identity, std::shared_ptr<PanelModel> panel,
                                     std::vector<ObjectSpec> objects)
    : registers_(identity, std::move(objects)), panel_(std::move(panel)), firmware_(registers_, *panel_) {}

bool VirtualController::present() const {
    // absentUntil_ holds clock ticks, so the comparison is made on time_since_epoch counts.
    return present_ && SimClock::now().time_since_epoch().count() >= absentUntil_.load();
}

void VirtualController::setPresent(bool present) {
    // exchange returns the old value. Only a change from present to absent counts an unplug and
    // drops queued reports; setting absent again changes nothing there. Every call with false
    // still ends any waiting take.
    if (present_.exchange(present) && !present) {
        ++unplugs_;
        in_.clear();
    }
    if (!present) in_.wake();
}

void VirtualController::atRequest(int count, std::function<void()> action) {
    std::lock_guard lock(actionMutex_);
    requestsUntilAction_ = count;
    requestAction_ = std::move(action);
}

void VirtualController::runRequestAction() {
    std::function<void()> action;
    {
        std::lock_guard lock(actionMutex_);
        // A count of 0 means nothing is armed. With 3, the third request runs the action. It is
        // swapped out, so it runs once, and it is called outside the lock so it can re-arm through
        // atRequest.
        if (requestsUntilAction_ == 0 || --requestsUntilAction_ > 0) return;
        action.swap(requestAction_);
    }
    if (action) action();
}

void VirtualController::configure(const std::function<void(ControllerRegisterMap&)>& change) {
    std::lock_guard lock(mutex_);
    change(registers_);
    // The change is also made the backed-up configuration, so later resets keep it.
    firmware_.keepConfiguration();
}

void VirtualController::setSelfTestAnswer(std::uint8_t testCode, const SelfTestAnswer& answer) {
    std::lock_guard lock(mutex_);
    firmware_.setSelfTestAnswer(testCode, answer);
}

void VirtualController::setSelfTestSilent(bool silent) {
    std::lock_guard lock(mutex_);
    firmware_.setSelfTestSilent(silent);
}

void VirtualController::setDiagnosticStuck(bool stuck) {
    std::lock_guard lock(mutex_);
    firmware_.setDiagnosticStuck(stuck);
}

void VirtualController::setPageFault(std::optional<PageFault> fault) {
    std::lock_guard lock(mutex_);
    firmware_.setPageFault(fault);
}

void VirtualController::queueMessage(std::uint8_t type, std::uint8_t instance,
                                     std::span<const std::uint8_t> payload) {
    std::lock_guard lock(mutex_);
    firmware_.queueMessage(type, instance, payload);
}

namespace {
void Switch(std::set<std::uint8_t>& objects, std::uint8_t type, bool on) {
    if (on) {
        objects.insert(type);
    } else {
        objects.erase(type);
    }
}
}  // namespace

void VirtualController::setReadsRefused(std::uint8_t objectType, bool refused) {
    std::lock_guard lock(mutex_);
    Switch(refusedReads_, objectType, refused);
}

void VirtualController::setWritesRefused(std::uint8_t objectType, bool refused) {
    std::lock_guard lock(mutex_);
    Switch(refusedWrites_, objectType, refused);
}

// Half-open ranges overlap: T6 at 259 with 6 bytes ends at 265, so 4 bytes read from 262 touch it.
// Types missing from the table are ignored.
bool VirtualController::touches(const std::set<std::uint8_t>& objects, std::uint16_t address,
                                std::size_t count) const {
    for (const std::uint8_t type : objects) {
        const ObjectSpec* object = registers_.find(type);
        if (object == nullptr) continue;
        const std::size_t end = object->address + static_cast<std::size_t>(object->size) * object->instances;
        if (address < end && object->address < address + count) return true;
    }
    return false;
}

std::size_t VirtualController::pendingMessages() const {
    std::lock_guard lock(mutex_);
    return firmware_.pendingMessages();
}

int VirtualController::backups() const {
    std::lock_guard lock(mutex_);
    return firmware_.backups();
}

std::vector<VirtualController::MemoryWrite> VirtualController::memoryWrites() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void VirtualController::logWrite(std::uint16_t address, std::span<const std::uint8_t> data, bool accepted) {
    // Keeps the newest kWriteLogDepth entries. Refused writes are logged too, with accepted false.
    if (writes_.size() == kWriteLogDepth) writes_.erase(writes_.begin());
    writes_.push_back({address, {data.begin(), data.end()}, accepted});
}

// The controller drops off the bus at once (whatever it still had to send is lost) and is
// back after the downtime, starting from its backed-up configuration.
void VirtualController::restart(ControllerFirmware::Reaction reaction) {
    ++(reaction == ControllerFirmware::Reaction::BootloaderReset ? bootloaderResets_ : resets_);
    // Absent from now until the downtime has passed; present() compares against this.
    absentUntil_ = (SimClock::now() + resetDowntime_.load()).time_since_epoch().count();
    // Queued replies and stream packets are dropped, and a waiting take returns Woken.
    in_.clear();
    in_.wake();
    firmware_.restart();
}

// Multi-byte fields are little-endian: bcdUSB 0x0200, then vendor and product IDs low byte first.
std::array<std::uint8_t, 18> VirtualController::deviceDescriptor() const {
    return {18,
            0x01,  // bLength, DEVICE
            0x00,
            0x02,  // USB 2.0
            0x00,
            0x00,
            0x00,                   // class per interface
            ep0PacketSize_.load(),  //
            kControllerVendorId & 0xFF,
            kControllerVendorId >> 8,
            kControllerProductId & 0xFF,
            kControllerProductId >> 8,
            0x00,
            0x01,  // device release 1.00
            1,
            2,
            0,   // manufacturer, product, no serial
            1};  // one configuration
}

// Indices 1 and 2 match the manufacturer and product indices in the device descriptor; any other
// index gives an empty string.
std::string VirtualController::stringDescriptor(std::uint8_t index) const {
    std::lock_guard lock(mutex_);
    if (index == 1) return manufacturer_;
    if (index == 2) return product_;
    return {};
}

void VirtualController::setStrings(std::string manufacturer, std::string product) {
    std::lock_guard lock(mutex_);
    manufacturer_ = std::move(manufacturer);
    product_ = std::move(product);
}

void VirtualController::replaceNextAnswer(const UsbReport& report) {
    std::lock_guard lock(replacementMutex_);
    replacement_ = report;
}

void VirtualController::answer(const UsbReport& report) {
    // A swallowed answer returns before the replacement is taken, so a pending replacement applies
    // to the answer after it.
    if (swallowNext_.exchange(false)) return;
    std::optional<UsbReport> replacement;
    {
        std::lock_guard lock(replacementMutex_);
        replacement.swap(replacement_);
    }
    in_.push(replacement.value_or(report));
}

void VirtualController::receiveOut(std::span<const std::uint8_t> bytes) {
    // One command at a time, like the firmware's single command loop: the end-of-stream
    // command sent from the host's event thread must queue its acknowledgement behind all
    // 56 packets of the stream that another thread's start command is still producing.
    std::lock_guard commandLock(commandMutex_);
    // Runs before the presence check, so an action that unplugs the controller leaves this request
    // unanswered.
    runRequestAction();
    if (!present()) return;
    ++requestsTaken_;
    UsbReport request{};
    // Short input is padded with zeros, and anything past 64 bytes is dropped.
    std::copy_n(bytes.begin(), std::min(bytes.size(), request.size()), request.begin());
    const std::uint8_t command = request[1];
    if (command == kCmdMemory) {
        memoryAccess(request);
    } else if (command == kCmdStartStream) {
        // With streamSilent_ set, not even the acknowledgement is sent.
        if (!streamSilent_) startStream();
    } else if (command == kCmdEndStream) {
        answer({kReportId, kCmdEndStream});
    } else {
        answer({kReportId, kStatusUnknownCommand});
    }
}

// Read:  [2] = 2 address bytes, [3] = count, [4..5] = address; answer status 0x00, data from [3].
// Write: [2] = count + 2, [3] = 0, [4..5] = address, data from [6]; answer status 0x04.
void VirtualController::memoryAccess(const UsbReport& request) {
    // A nonzero count in byte 3 selects a read; a write carries 0 there.
    const std::size_t readCount = request[3];
    const auto address = static_cast<std::uint16_t>(request[4] | (request[5] << 8));
    UsbReport reply{kReportId};
    std::lock_guard lock(mutex_);
    if (readCount > 0) {
        // At most 64 − 3 = 61 bytes fit in a reply.
        const bool fits = request[2] == 2 && readCount <= reply.size() - kAnswerDataOffset &&
                          !touches(refusedReads_, address, readCount);
        // beforeRead runs only for a read that will be attempted, and afterRead only for one that
        // succeeded.
        if (fits) firmware_.beforeRead(address, readCount);
        const bool ok =
            fits && registers_.read(address, std::span(reply).subspan(kAnswerDataOffset, readCount));
        if (ok) firmware_.afterRead(address, readCount);
        reply[1] = ok ? kStatusReadOk : kStatusFailed;
        reply[2] = ok ? static_cast<std::uint8_t>(readCount) : 0;
    } else {
        // Byte 2 counts the two address bytes, so 10 means 8 data bytes; at most 64 − 6 = 58 fit.
        // A value below 2 gives an empty, refused write that is still logged.
        const std::size_t count = request[2] >= 2 ? request[2] - 2u : 0u;
        const bool fits = request[2] >= 2 && count <= request.size() - kWriteDataOffset;
        const auto data = std::span(request).subspan(kWriteDataOffset, fits ? count : 0);
        const bool ok = fits && !touches(refusedWrites_, address, count) && registers_.write(address, data);
        logWrite(address, data, ok);
        // A negative counter disables this. Otherwise each accepted write counts down, and the
        // write made while it is 0 unplugs: with 2, the third accepted write unplugs and the
        // counter ends at −1.
        if (ok && unplugAfterWrites_.load() >= 0 && unplugAfterWrites_.fetch_sub(1) == 0) {
            setPresent(false);  // gone before it could answer
            return;
        }
        if (ok) {
            // Runs after the bytes are stored, so the firmware sees the new values.
            const ControllerFirmware::Reaction reaction = firmware_.afterWrite(address, count);
            if (reaction != ControllerFirmware::Reaction::None) {
                restart(reaction);
                return;  // gone before it could answer
            }
        }
        reply[1] = ok ? kStatusWriteOk : kStatusFailed;
    }
    answer(reply);
}

// Packet 1 carries stream bytes 0–58 at offset 5, packets 2–55 sixty bytes each at offset 4,
// packet 56 the last 29 bytes at offset 4: 3328 bytes, 1664 little-endian values.
void VirtualController::startStream() {
    // mutex_ is held only to read the code; the panel has its own lock.
    std::uint8_t code = 0;
    {
        std::lock_guard lock(mutex_);
        code = firmware_.streamCode();
    }
    StreamFrame frame{};
    if (code == kSignalChangeCode) {
        const SignalFrame signal = panel_->signalFrame();
        // Signed changes keep their 16-bit pattern: −5 is sent as 0xFFFB.
        std::transform(signal.begin(), signal.end(), frame.begin(),
                       [](std::int16_t change) { return static_cast<std::uint16_t>(change); });
    } else {
        frame = panel_->nextFrame();
    }
    std::array<std::uint8_t, kStreamValues * 2> bytes{};
    for (std::size_t i = 0; i < frame.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(frame[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(frame[i] >> 8);
    }
    // Queued before the packets, so the host receives the acknowledgement first.
    answer({kReportId, kCmdStartStream});
    std::size_t offset = 0;
    for (int n = 1; n <= kStreamPackets; ++n) {
        // Each packet header is report ID 2, the packet number from 1, then the packet total.
        UsbReport packet{kStreamReportId, static_cast<std::uint8_t>(n), kStreamPackets};
        const std::size_t start = n == 1 ? 5 : 4;
        // The first packet has room for 64 − 5 = 59 bytes and the others for 60. 3328 − 59 − 54 ×
        // 60 leaves 29 for the last, and min keeps it from running past the frame.
        const std::size_t count = std::min(packet.size() - start, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count,
                    packet.begin() + static_cast<std::ptrdiff_t>(start));
        offset += count;
        // Pushed one by one, each packet is released one interval after the one before; at 1 ms
        // the acknowledgement and 56 packets take 57 ms. Because commands are serialized, an
        // end-stream acknowledgement is queued after all of them.
        in_.push(packet);
    }
    ++framesStreamed_;
}

}  // namespace zx::sim
