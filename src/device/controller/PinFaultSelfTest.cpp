/*
 * Runs one controller self test through T25 and turns its answer message into a result code. Run
 * first checks for a controller object and T25, then calls Prepare. Prepare drains pending
 * messages, enables T25's test and reports, switches off the objects that would disturb the test
 * and reads the limit entry of each enabled touch instance. Only then is the test code written to
 * T25 byte 1. The wait that follows hands each message to HandleMessage, which ignores messages
 * not owned by T25 and records a pin fault in the process-wide result.
 */
#include "device/controller/PinFaultSelfTest.h"

#include <array>

#include "device/controller/ControllerMessages.h"
#include "device/controller/ObjectType.h"
#include "device/controller/PinFaultResult.h"
#include "device/controller/ProtocolResult.h"
#include "device/controller/SignalLimits.h"

namespace zx {

namespace {
constexpr std::uint8_t kEnableTestAndReports = 0x03;
constexpr std::uint16_t kT25Control = 0;
constexpr std::uint16_t kT25Command = 1;
constexpr std::uint8_t kAllPassed = 0xFE;
constexpr std::uint8_t kPinFault = 0x12;
// Objects that would disturb the test; switched off before it.
constexpr std::array<std::uint8_t, 4> kQuietObjects{object::T22, object::T48, object::T54, object::T62};

struct Outcome {
    std::uint8_t code;
    int result;
};
// Code 0x11 gives kFaultFound just as 0x12 does, but it stores no fault, so the result cleared on
// arrival stays empty.
constexpr std::array<Outcome, 7> kOutcomes{{
    {0x11, PinFaultSelfTest::kFaultFound}, {0x01, 12}, {0x13, 14}, {0x17, 15}, {0x20, 16}, {0xFC, 4}, {0xFD, 7},
}};

// A pin-fault message shorter than 5 bytes still stores a result, with its missing fields set to
// 0.
std::uint8_t ByteOr0(std::span<const std::uint8_t> message, std::size_t index) {
    return index < message.size() ? message[index] : 0;
}
}  // namespace

int PinFaultSelfTest::HandleMessage(const ControllerDevice& device, std::span<const std::uint8_t> message) {
    if (message.empty() || device.ReportIdOwnerType(message[0]) != object::T25) return result::kKeepWaiting;
    // The result is cleared for every T25 message before it is checked, even a malformed one, so a
    // fault from an earlier test is never read as this test's.
    StorePinFault({});
    if (message.size() < 2) return result::kUnexpectedData;
    const std::uint8_t outcome = message[1];
    if (outcome == kAllPassed) return result::kOk;
    if (outcome == kPinFault) {
        // For example, message {id, 0x12, 3, 5} stores kind 3, xLine 5 and yLine 0.
        StorePinFault({ByteOr0(message, 2), ByteOr0(message, 3), ByteOr0(message, 4)});
        return kFaultFound;
    }
    for (const Outcome& known : kOutcomes) {
        if (known.code == outcome) return known.result;
    }
    return result::kUnexpectedData;
}

int PinFaultSelfTest::Prepare() {
    ControllerMessages messages(protocol_);
    // Draining first keeps a T25 message left over from an earlier test from being taken as this
    // test's answer.
    if (const int rc = messages.Drain(); rc != 0) return rc;
    const std::array<std::uint8_t, 1> enable{kEnableTestAndReports};
    if (const int rc = protocol_.WriteObject(object::T25, 0, kT25Control, enable); rc != 0) return rc;
    const std::array<std::uint8_t, 1> off{0};
    for (const std::uint8_t type : kQuietObjects) {
        // Absent objects are skipped. For present ones only byte 0 of instance 0 is set to 0.
        if (protocol_.ObjectAddress(type) == 0) continue;
        if (const int rc = protocol_.WriteObject(type, 0, 0, off); rc != 0) return rc;
    }
    // The limits of every enabled touch instance are read before the test starts.
    SignalLimits limits(protocol_);
    for (const std::uint8_t type : SignalLimits::kTouchObjects) {
        for (int k = 0; k < protocol_.ObjectInstances(type); ++k) {
            std::array<std::uint8_t, 1> control{};
            if (const int rc = protocol_.ReadObject(type, k, 0, control); rc != 0) return rc;
            // Disabled instances are skipped. An enabled instance without a limit entry fails the
            // preparation with kObjectMissing.
            if ((control[0] & 0x01) == 0) continue;
            const std::uint16_t entry = limits.EntryAddress(type, k);
            if (entry == 0) return result::kObjectMissing;
            std::array<std::uint8_t, SignalLimits::kEntryBytes> values{};
            if (const int rc = protocol_.ReadMemory(entry, values); rc != 0) return rc;
        }
    }
    return result::kOk;
}

int PinFaultSelfTest::Run(std::uint8_t testCode, std::chrono::milliseconds timeout) {
    const auto device = protocol_.Device();
    if (!device || protocol_.ObjectAddress(object::T25) == 0) return result::kObjectMissing;
    if (const int rc = Prepare(); rc != 0) return rc;
    const std::array<std::uint8_t, 1> command{testCode};
    if (const int rc = protocol_.WriteObject(object::T25, 0, kT25Command, command); rc != 0) return rc;
    ControllerMessages messages(protocol_);
    // The lambda holds the shared controller object, so it stays alive for the whole wait even if
    // the link drops it.
    return messages.WaitFor(timeout, [&device](std::span<const std::uint8_t> message) {
        return HandleMessage(*device, message);
    });
}

}  // namespace zx
