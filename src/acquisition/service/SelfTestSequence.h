#pragma once
// The seven steps of the tester self-test on the controller link: USB, the controller's
// identity, its user-data register (T38) read and write, the power and short self tests, the
// reference values (mode-0x11 page) against their range, and the signal change under a finger
// over every node. The first step that fails ends the run.
//
// Runs on the calling thread (the self-test thread). A stop request is honoured where a step
// fails, once per pass of step 7 and during the pause before the closing verdict; steps 1–6 run
// to their end.

#include <chrono>
#include <cstdint>

#include "acquisition/service/SelfTestListener.h"
#include "device/controller/ObjectProtocol.h"
#include "device/controller/UsbTransport.h"
#include "grid/ColorGrid.h"

namespace zx::service {

class SelfTestSequence {
  public:
    static constexpr std::uint8_t kFamily = 0xA2;
    static constexpr std::uint8_t kVariantA = 0x00;
    static constexpr std::uint8_t kVariantB = 0x0B;
    static constexpr int kMatrixX = 32;
    static constexpr int kMatrixY = 52;
    static constexpr int kReferenceLower = 14000;
    static constexpr int kReferenceUpper = 18000;
    static constexpr int kReferenceUpperWithFixture = 19000;
    static constexpr int kTouchedBelow = -10;
    static constexpr int kSignalLimit = 500;
    static constexpr std::chrono::milliseconds kPassPause{200};
    static constexpr std::chrono::milliseconds kVerdictPause{1000};

    SelfTestSequence(UsbTransport& transport, ObjectProtocol& protocol, grid::CColorGrid& grid,
                     SelfTestListener& listener);

    RunEnd Run();

  private:
    struct Result {
        bool passed = false;
        int errorCode = 0;
    };
    Result OpenLink();
    Result CheckIdentity();
    Result CheckUserData();
    Result PrepareSignalSteps();
    Result CheckPower(StepOutcome& outcome);
    Result CheckShorts(StepOutcome& outcome);
    Result CheckReferences(StepOutcome& outcome);
    Result FollowFinger();
    Result RunStep(int step, StepOutcome& outcome);
    void ShowAtRest();

    UsbTransport& transport_;
    ObjectProtocol& protocol_;
    grid::CColorGrid& grid_;
    SelfTestListener& listener_;
};

}  // namespace zx::service
