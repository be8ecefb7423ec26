/*
 * Simulates controller firmware over a register map. Construction writes a default configuration
 * and keeps it as the backup. The register hooks then drive everything else: beforeRead serves
 * queued messages through T5, afterWrite acts on command bytes in T6 and T25, and afterRead runs a
 * diagnostic command once the host reads its byte back. restart restores the backup and queues a
 * reset status. The message count in T44 is refreshed after every queue change.
 */
#include "sim/ControllerFirmware.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zx::sim {

namespace {
// Object type numbers, each looked up through registers_.find.
constexpr std::uint8_t kT5 = 5, kT6 = 6, kT7 = 7, kT9 = 9, kT15 = 15, kT25 = 25, kT37 = 37, kT44 = 44,
                       kT46 = 46, kT56 = 56;
// Byte offsets within T6 and within T25, resolved by objectByte.
constexpr std::uint16_t kResetByte = 0, kBackUpByte = 1, kDiagnosticByte = 5;
constexpr std::uint16_t kSelfTestControl = 0, kSelfTestCommand = 1;
constexpr std::uint8_t kNormalReset = 0x01, kBootloaderReset = 0xA5, kBackUp = 0x55, kNextPage = 0x01;
constexpr std::uint8_t kSelfTestReports = 0x03;  // test enabled and reporting
// First byte shown in T5 when the queue is empty.
constexpr std::uint8_t kNoMessage = 0xFF;
// Limits around the panel model's default baseline of 15000.
constexpr std::uint16_t kDefaultUpper = 18000;
constexpr std::uint16_t kDefaultLower = 12000;
constexpr std::uint8_t kDefaultGain = 32;

// The capacitive touch engine as delivered: gain setting on, the engine's fixed bytes, X drive
// voltage 6, ADC gain 8.
std::vector<std::uint8_t> TouchEngineDefaults() {
    return {0x04, 0, 10, 16, 0, 0, 1, 0, 0, 6, 8};
}

// The single-layer sensor object as delivered: enabled, optimal integration, integration time
// 12, X delays rising from 10 to 41, "or" mode, noise threshold 20, reference scale 16, offset
// limit 30, Y factors 1 × 255 / 256.
std::vector<std::uint8_t> ShieldlessDefaults() {
    // 50 bytes, but applyDefaults writes only as many as the object holds.
    std::vector<std::uint8_t> bytes(50, 0);
    bytes[0] = 0x01;
    bytes[2] = 1;
    bytes[3] = 12;
    for (std::size_t i = 0; i < 32; ++i) bytes[4 + i] = static_cast<std::uint8_t>(10 + i);
    bytes[36] = 1;
    bytes[37] = 20;
    bytes[40] = 16;
    bytes[41] = 30;
    // Four pairs at bytes 42–49, each 255 then 1.
    for (std::size_t multiplier = 42; multiplier < 50; multiplier += 2) {
        bytes[multiplier] = 255;
        bytes[multiplier + 1] = 1;
    }
    return bytes;
}
}  // namespace

ControllerFirmware::ControllerFirmware(ControllerRegisterMap& registers, PanelModel& panel)
    : registers_(registers), panel_(panel) {
    applyDefaults();
    // The backup is taken right after the defaults, so a restart before any back-up command
    // returns to the defaults.
    backedUp_ = registers_.configuration();
    updateMessageCount();
}

// A configuration the station accepts as it is: the whole matrix as touch area with its limits,
// keys off.
void ControllerFirmware::applyDefaults() {
    const ControllerIdentity& id = registers_.identity();
    const std::array<std::uint8_t, 8> touchArea{0x83, 0, 0, id.matrixX, id.matrixY, 0, kDefaultGain, 255};
    // Each fixed block is written only when the object exists and can hold all of it; a smaller
    // object gets none of the block. T46 and T56 below are cut to fit instead.
    if (registers_.find(kT9) != nullptr && registers_.find(kT9)->size >= touchArea.size()) {
        registers_.write(registers_.address(kT9), touchArea);
    }
    const std::array<std::uint8_t, 8> keys{0, 0, 0, 0, 0, 0, kDefaultGain, 255};
    if (registers_.find(kT15) != nullptr && registers_.find(kT15)->size >= keys.size()) {
        registers_.write(registers_.address(kT15), keys);
    }
    const std::array<std::uint8_t, 4> power{255, 255, 255, 0x03};
    if (registers_.find(kT7) != nullptr && registers_.find(kT7)->size >= power.size()) {
        registers_.write(registers_.address(kT7), power);
    }
    for (const auto& [type, bytes] :
         {std::pair{kT46, TouchEngineDefaults()}, std::pair{kT56, ShieldlessDefaults()}}) {
        if (const ObjectSpec* object = registers_.find(type)) {
            const std::size_t count = std::min<std::size_t>(bytes.size(), object->size);
            registers_.write(registers_.address(type), std::span(bytes).first(count));
        }
    }
    // Little-endian: 18000 = 0x4650 gives 0x50, 0x46, and 12000 = 0x2EE0 gives 0xE0, 0x2E.
    const std::array<std::uint8_t, 4> limits{kDefaultUpper & 0xFF, kDefaultUpper >> 8, kDefaultLower & 0xFF,
                                             kDefaultLower >> 8};
    for (const ObjectSpec& object : registers_.objects()) {
        for (int k = 0; k < object.instances; ++k) {
            const std::uint16_t entry =
                registers_.signalLimitAddress(object.type, static_cast<std::uint8_t>(k));
            // This runs over every instance of every object.
            if (entry != 0) registers_.write(entry, limits);  // 0 for objects that are not touch objects
        }
    }
}

std::uint16_t ControllerFirmware::objectByte(std::uint8_t type, std::uint16_t offset) const {
    const ObjectSpec* object = registers_.find(type);
    // Returns 0 as "no such byte" both when the object is missing and when the offset lies outside
    // it.
    if (object == nullptr || offset >= object->size) return 0;
    return static_cast<std::uint16_t>(object->address + offset);
}

void ControllerFirmware::updateMessageCount() {
    const std::uint16_t count = objectByte(kT44, 0);
    // The count byte saturates at 255.
    if (count != 0)
        registers_.setByte(count, static_cast<std::uint8_t>(std::min<std::size_t>(messages_.size(), 255)));
}

void ControllerFirmware::queueMessage(std::uint8_t type, std::uint8_t instance,
                                      std::span<const std::uint8_t> payload) {
    const std::uint8_t id = registers_.reportId(type, instance);
    if (id == 0) return;  // the object sends no messages
    Message message{id};
    message.insert(message.end(), payload.begin(), payload.end());
    messages_.push(std::move(message));
    updateMessageCount();
}

void ControllerFirmware::beforeRead(std::uint16_t address, std::size_t /*count*/) {
    const ObjectSpec* t5 = registers_.find(kT5);
    if (t5 == nullptr || address != t5->address) return;
    // T5 is rewritten whole: a longer message is truncated and a shorter one padded with zeros.
    std::vector<std::uint8_t> shown(t5->size, 0);
    if (std::optional<Message> message = messages_.pop()) {
        std::copy_n(message->begin(), std::min(message->size(), shown.size()), shown.begin());
    } else {
        shown[0] = kNoMessage;
    }
    registers_.write(t5->address, shown);
    updateMessageCount();
}

void ControllerFirmware::afterRead(std::uint16_t address, std::size_t count) {
    const std::uint16_t diagnostic = objectByte(kT6, kDiagnosticByte);
    // The diagnostic runs only on the read that covers its byte, not when diagnosticStuck_ is set.
    // That read still returns the command, and the byte reads 0 afterwards.
    if (!pendingDiagnostic_ || diagnosticStuck_ || !covers(address, count, diagnostic)) return;
    takeDiagnosticCommand(*pendingDiagnostic_);
    pendingDiagnostic_.reset();
    registers_.setByte(diagnostic, 0);
}

ControllerFirmware::Reaction ControllerFirmware::afterWrite(std::uint16_t address, std::size_t count) {
    // The checks run in a fixed order; a reset command returns at once, so the other bytes of the
    // same write are not handled.
    if (const std::uint16_t reset = objectByte(kT6, kResetByte); covers(address, count, reset)) {
        const std::uint8_t command = registers_.byteAt(reset);
        // The reset byte is cleared whatever was written.
        registers_.setByte(reset, 0);
        if (command == kNormalReset) return Reaction::Reset;
        if (command == kBootloaderReset) return Reaction::BootloaderReset;
    }
    if (const std::uint16_t backUp = objectByte(kT6, kBackUpByte); covers(address, count, backUp)) {
        const std::uint8_t command = registers_.byteAt(backUp);
        registers_.setByte(backUp, 0);
        if (command == kBackUp) {
            backedUp_ = registers_.configuration();
            ++backups_;
        }
    }
    if (const std::uint16_t diagnostic = objectByte(kT6, kDiagnosticByte);
        covers(address, count, diagnostic)) {
        const std::uint8_t command = registers_.byteAt(diagnostic);
        // Writing 0 leaves an earlier pending command in place.
        if (command != 0) {
            pendingDiagnostic_ = command;
            streamCode_ = command;
        }
    }
    if (const std::uint16_t selfTest = objectByte(kT25, kSelfTestCommand); covers(address, count, selfTest)) {
        const std::uint8_t testCode = registers_.byteAt(selfTest);
        registers_.setByte(selfTest, 0);
        if (testCode != 0) runSelfTest(testCode);
    }
    return Reaction::None;
}

void ControllerFirmware::runSelfTest(std::uint8_t testCode) {
    const std::uint16_t control = objectByte(kT25, kSelfTestControl);
    // Both control bits (0x03) must be set, and selfTestSilent_ suppresses the answer entirely.
    if (selfTestSilent_ || (registers_.byteAt(control) & kSelfTestReports) != kSelfTestReports) return;
    const auto it = answers_.find(testCode);
    // A test code with no stored answer replies with a default SelfTestAnswer.
    const SelfTestAnswer answer = it == answers_.end() ? SelfTestAnswer{} : it->second;
    const std::array<std::uint8_t, 4> payload{answer.result, answer.kind, answer.xLine, answer.yLine};
    queueMessage(kT25, 0, payload);
}

void ControllerFirmware::takeDiagnosticCommand(std::uint8_t command) {
    const ObjectSpec* t37 = registers_.find(kT37);
    if (t37 == nullptr) return;
    if (DiagnosticPages::isMode(command)) {
        const bool deltas = command == DiagnosticPages::kDeltaMode;
        // Delta mode takes a fresh frame on every command; the other modes read the reference
        // frame.
        const StreamFrame frame = deltas ? panel_.nextFrame() : panel_.referenceFrame();
        const std::uint16_t baseline = panel_.baseline();
        pages_.start(command, registers_.identity(),
                     [&frame, baseline, deltas](int x, int y) -> std::uint16_t {
                         // Cells beyond the stream grid read 0. The frame is stored x-major, so
                         // x=2, y=3 is index 2*kStreamYLines+3.
                         if (x >= kStreamXLines || y >= kStreamYLines) return 0;
                         const std::uint16_t value = frame[static_cast<std::size_t>(x * kStreamYLines + y)];
                         // Subtraction wraps in 16 bits: 14990 against a baseline of 15000 gives
                         // 65526.
                         return deltas ? static_cast<std::uint16_t>(value - baseline) : value;
                     });
    } else if (command != kNextPage || !pages_.next()) {
        return;  // the frame codes and other commands leave T37 alone
    }
    std::vector<std::uint8_t> page(t37->size, 0);
    pages_.fill(page);
    // When pageFault_ targets this page (matched against byte 1), either the low bit of byte 0 is
    // flipped or byte 1 is raised by one.
    if (pageFault_ && page.size() >= 2 && page[1] == pageFault_->page) {
        if (pageFault_->wrongMode) {
            page[0] ^= 0x01;
        } else {
            ++page[1];
        }
    }
    registers_.write(t37->address, page);
}

void ControllerFirmware::restart() {
    // Queued messages, the pending diagnostic and the page state are dropped, so the reset status
    // is the only message left.
    registers_.restoreConfiguration(backedUp_);
    messages_.clear();
    pendingDiagnostic_.reset();
    pages_ = DiagnosticPages{};
    updateMessageCount();
    const std::array<std::uint8_t, 1> status{kResetStatus};
    // queueMessage drops the status when T6 has no report id.
    queueMessage(kT6, 0, status);
}

}  // namespace zx::sim
