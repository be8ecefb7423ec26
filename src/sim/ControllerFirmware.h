#pragma once
// What the virtual controller's objects do when the host reads or writes them:
//   T5   a read from its start takes the next message (0xFF when none is pending)
//   T44  byte 0 holds the number of pending messages
//   T6   byte 0: 0x01 reset, 0xA5 reset into the bootloader; byte 1: 0x55 back up the
//        configuration; byte 5: diagnostic command (0x10 / 0x11 start a T37 page walk, 0x01
//        next page, 0x20 / 0x08 choose what the next frame streams). A command byte returns to
//        0 once the command has been taken.
//   T25  byte 1: run the self test with that code; the result arrives as a T25 message
//        (reports must be enabled in byte 0)
// A reset restores the configuration last backed up and announces itself with a T6 message.
// Not thread-safe: the virtual controller calls it under its own lock.

#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "sim/ControllerRegisterMap.h"
#include "sim/DiagnosticPages.h"
#include "sim/MessageQueue.h"
#include "sim/PanelModel.h"

namespace zx::sim {

// The self test's answer to one test code (byte 1 of the T25 message and its details).
struct SelfTestAnswer {
    std::uint8_t result = 0xFE;  // 0xFE all passed; 0x12 pin fault; 0x01 power; …
    std::uint8_t kind = 0;       // fault kind of a pin fault
    std::uint8_t xLine = 0;      // X line + 1, 0 = none
    std::uint8_t yLine = 0;      // Y line + 1, 0 = none
};

// A T37 page that comes out wrong (test fault).
struct PageFault {
    int page = 0;
    bool wrongMode = false;  // otherwise the page number is off by one
};

class ControllerFirmware {
public:
    enum class Reaction { None, Reset, BootloaderReset };
    static constexpr std::uint8_t kResetStatus = 0x80;

    ControllerFirmware(ControllerRegisterMap& registers, PanelModel& panel);

    void beforeRead(std::uint16_t address, std::size_t count);
    void afterRead(std::uint16_t address, std::size_t count);
    Reaction afterWrite(std::uint16_t address, std::size_t count);
    // The controller starts again: configuration from the last back up, no pending messages.
    void restart();
    // Takes the present configuration as the backed-up one (a controller delivered that way).
    void keepConfiguration() { backedUp_ = registers_.configuration(); }

    void setSelfTestAnswer(std::uint8_t testCode, const SelfTestAnswer& answer) { answers_[testCode] = answer; }
    void setSelfTestSilent(bool silent) { selfTestSilent_ = silent; }
    void setDiagnosticStuck(bool stuck) { diagnosticStuck_ = stuck; }
    void setPageFault(std::optional<PageFault> fault) { pageFault_ = fault; }
    // Queues a message from an object instance (the report ID is put in front).
    void queueMessage(std::uint8_t type, std::uint8_t instance, std::span<const std::uint8_t> payload);
    int backups() const { return backups_; }
    // The last command written to the diagnostic byte: the kind of frame a stream carries.
    std::uint8_t streamCode() const { return streamCode_; }
    std::size_t pendingMessages() const { return messages_.size(); }

private:
    bool covers(std::uint16_t address, std::size_t count, std::uint16_t byte) const {
        return byte != 0 && address <= byte && byte < address + count;
    }
    // Address of a byte of instance 0; 0 when the object or the byte does not exist.
    std::uint16_t objectByte(std::uint8_t type, std::uint16_t offset) const;
    void updateMessageCount();
    void takeDiagnosticCommand(std::uint8_t command);
    void runSelfTest(std::uint8_t testCode);
    void applyDefaults();

    ControllerRegisterMap& registers_;
    PanelModel& panel_;
    MessageQueue messages_;
    DiagnosticPages pages_;
    std::vector<std::uint8_t> backedUp_;
    std::map<std::uint8_t, SelfTestAnswer> answers_;
    bool selfTestSilent_ = false;
    bool diagnosticStuck_ = false;
    std::optional<PageFault> pageFault_;
    std::optional<std::uint8_t> pendingDiagnostic_;  // shown until the host has read it once
    std::uint8_t streamCode_ = 0;
    int backups_ = 0;
};

}  // namespace zx::sim
