#pragma once
// The controller's message queue: T44 holds the number of pending messages, each read of T5
// takes the next one (report ID first, 0xFF when none was pending).

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "device/controller/ObjectProtocol.h"

namespace zx {

class ControllerMessages {
public:
    // Gets one message (report ID first); returns 0 to end the wait with success, 32 to keep
    // waiting, anything else to end the wait with that result.
    using Handler = std::function<int(std::span<const std::uint8_t> message)>;
    static constexpr std::chrono::milliseconds kPollInterval{20};

    explicit ControllerMessages(ObjectProtocol& protocol) : protocol_(protocol) {}

    int ReadCount(int& count);
    // Reads T5 size − 1 bytes: 0, 10 when nothing was pending, 9 without T5 or T44.
    int Read(std::vector<std::uint8_t>& message);
    // Reads and discards every pending message.
    int Drain();
    // Polls every 20 ms and hands each message to the handler until it ends the wait, the time
    // is up (4), a read fails (that error) or the process-wide stop flag is set (0).
    int WaitFor(std::chrono::milliseconds timeout, const Handler& handler);

private:
    ObjectProtocol& protocol_;
};

}  // namespace zx
