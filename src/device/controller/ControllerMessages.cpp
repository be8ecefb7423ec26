/*
 * Reads the controller's message queue through the object protocol. ReadCount gets the pending
 * count from T44 and Read pulls one message from T5. Drain and WaitFor repeat those reads: Drain
 * to discard the messages, WaitFor to hand them to a caller's handler while polling.
 */
#include "device/controller/ControllerMessages.h"

#include <array>
#include <thread>

#include "device/controller/MessageWaitStop.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {

namespace {
constexpr std::uint8_t kNoMessageId = 0xFF;
}

int ControllerMessages::ReadCount(int& count) {
    // Zeroed first so that a failed lookup or read leaves a count of 0.
    count = 0;
    const std::uint16_t address = protocol_.ObjectAddress(object::T44);
    if (address == 0) return result::kObjectMissing;
    std::array<std::uint8_t, 1> value{};
    if (const int rc = protocol_.ReadMemory(address, value); rc != 0) return rc;
    count = value[0];
    return result::kOk;
}

int ControllerMessages::Read(std::vector<std::uint8_t>& message) {
    message.clear();
    const std::uint16_t address = protocol_.ObjectAddress(object::T5);
    if (address == 0) return result::kObjectMissing;
    // The last byte of T5 is not part of the message; a T5 without room for a report ID
    // cannot carry one.
    const int size = protocol_.ObjectSize(object::T5) - 1;
    if (size < 1) return result::kUnexpectedData;
    message.resize(static_cast<std::size_t>(size));
    // A failed read clears the message so no partial data is left behind.
    if (const int rc = protocol_.ReadMemory(address, message); rc != 0) {
        message.clear();
        return rc;
    }
    return message[0] == kNoMessageId ? result::kNoMessage : result::kOk;
}

int ControllerMessages::Drain() {
    int count = 0;
    if (const int rc = ReadCount(count); rc != 0) return rc;
    std::vector<std::uint8_t> message;
    for (int i = 0; i < count; ++i) {
        // A queue that turns out empty before count reads is not an error.
        if (const int rc = Read(message); rc != 0 && rc != result::kNoMessage) return rc;
    }
    return result::kOk;
}

int ControllerMessages::WaitFor(std::chrono::milliseconds timeout, const Handler& handler) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::vector<std::uint8_t> message;
    for (;;) {
        // The stop flag is checked before the deadline, so a stop ends the wait with success even
        // once the time is up.
        if (MessageWaitStopRequested()) return result::kOk;
        // The deadline is only checked between rounds, so a round with many pending messages can
        // run past it.
        if (std::chrono::steady_clock::now() >= end) return result::kTimeout;
        int count = 0;
        if (const int rc = ReadCount(count); rc != 0) return rc;
        for (int i = 0; i < count; ++i) {
            const int rc = Read(message);
            if (rc == result::kNoMessage) continue;
            if (rc != 0) return rc;
            if (message[0] == 0) continue;  // report ID 0 belongs to no object
            if (const int handled = handler(message); handled != result::kKeepWaiting) return handled;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace zx
