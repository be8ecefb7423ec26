#pragma once
// The controller's self test through T25, run after every frame with the pin-fault test code
// 0x12 (the tester's own check also runs the power test 0x01). The answer arrives as a T25
// message whose byte 1 is the outcome.

#include <chrono>
#include <cstdint>
#include <span>

#include "device/controller/ObjectProtocol.h"

namespace zx {

class PinFaultSelfTest {
public:
    static constexpr std::uint8_t kPinFaultTest = 0x12;
    static constexpr std::uint8_t kPowerTest = 0x01;
    static constexpr std::chrono::seconds kAnswerTimeout{10};
    static constexpr int kFaultFound = 13;

    explicit PinFaultSelfTest(ObjectProtocol& protocol) : protocol_(protocol) {}

    // 0 when all tests passed; 13 for a pin fault (the fault is kept as the process-wide
    // pin-fault result); 12, 14, 15, 16, 4, 7, 25 for the other outcomes; 9 without T25; or the
    // error of a failing read or write.
    int Run(std::uint8_t testCode = kPinFaultTest, std::chrono::milliseconds timeout = kAnswerTimeout);

    // The message handler: 32 for a message that is not from T25.
    static int HandleMessage(const ControllerDevice& device, std::span<const std::uint8_t> message);

private:
    int Prepare();

    ObjectProtocol& protocol_;
};

}  // namespace zx
