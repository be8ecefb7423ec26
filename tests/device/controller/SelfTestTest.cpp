// The pin-fault self test through T25 against the virtual controller, and its outcome table.

#include "device/controller/PinFaultSelfTest.h"

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "device/controller/ObjectType.h"
#include "device/controller/PinFaultResult.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

using namespace std::chrono_literals;
using test::ControllerRig;

TEST(PinFaultSelfTest, AllPassedIsZeroAndClearsTheLastFault) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    StorePinFault({2, 5, 6});
    // An unrelated message ahead of the answer is skipped.
    const std::array<std::uint8_t, 1> touch{0xC0};
    rig.controller->queueMessage(object::T9, 0, touch);
    PinFaultSelfTest test(rig.protocol);
    EXPECT_EQ(test.Run(), 0);
    EXPECT_EQ(LastPinFault(), PinFaultResult{});
    // The test switched the noise suppression off and reports on.
    EXPECT_EQ(rig.Memory(rig.Address(object::T25), 1)[0], 0x03);
    for (const std::uint8_t type : {object::T22, object::T48, object::T54, object::T62}) {
        EXPECT_EQ(rig.Memory(rig.Address(type), 1)[0], 0) << "T" << int(type);
    }
}

TEST(PinFaultSelfTest, PinFaultIsKeptForTheAcquisition) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    rig.controller->setSelfTestAnswer(0x12, {0x12, 2, 8, 0});  // shorted to ground on X line 7
    PinFaultSelfTest test(rig.protocol);
    EXPECT_EQ(test.Run(), PinFaultSelfTest::kFaultFound);
    EXPECT_EQ(LastPinFault(), (PinFaultResult{2, 8, 0}));
    // The power test is a different code and passes.
    EXPECT_EQ(test.Run(PinFaultSelfTest::kPowerTest), 0);
    EXPECT_EQ(LastPinFault(), PinFaultResult{});
}

TEST(PinFaultSelfTest, OutcomesMapToResults) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    const ControllerDevice& device = *rig.protocol.Device();
    const std::uint8_t t25 = rig.controller->registers().reportId(object::T25);
    const std::uint8_t t9 = rig.controller->registers().reportId(object::T9);
    struct Case {
        std::uint8_t reportId, outcome;
        int expected;
    };
    for (const Case c : {Case{t25, 0xFE, 0}, Case{t25, 0x12, 13}, Case{t25, 0x11, 13}, Case{t25, 0x01, 12},
                         Case{t25, 0x13, 14}, Case{t25, 0x17, 15}, Case{t25, 0x20, 16}, Case{t25, 0xFC, 4},
                         Case{t25, 0xFD, 7}, Case{t25, 0x00, 25}, Case{t25, 0x99, 25}, Case{t9, 0xFE, 32},
                         Case{0, 0xFE, 32}, Case{250, 0xFE, 32}}) {
        StorePinFault({3, 3, 3});
        const std::array<std::uint8_t, 5> message{c.reportId, c.outcome, 1, 2, 3};
        EXPECT_EQ(PinFaultSelfTest::HandleMessage(device, message), c.expected)
            << "report ID " << int(c.reportId) << " outcome " << int(c.outcome);
        const PinFaultResult expectedFault = c.expected == 32 ? PinFaultResult{3, 3, 3}
                                             : c.outcome == 0x12 ? PinFaultResult{1, 2, 3}
                                                                 : PinFaultResult{};
        EXPECT_EQ(LastPinFault(), expectedFault) << "outcome " << int(c.outcome);
    }
    // A T25 message cut short by a small message object does not read past its end.
    const std::array<std::uint8_t, 2> shortFault{t25, 0x12};
    EXPECT_EQ(PinFaultSelfTest::HandleMessage(device, shortFault), 13);
    EXPECT_EQ(LastPinFault(), PinFaultResult{});
    const std::array<std::uint8_t, 1> onlyId{t25};
    EXPECT_EQ(PinFaultSelfTest::HandleMessage(device, onlyId), 25);
}

TEST(PinFaultSelfTest, FailuresGiveCodes) {
    {
        ControllerRig rig;
        ASSERT_EQ(rig.Connect(), 0);
        rig.controller->setSelfTestSilent(true);
        EXPECT_EQ(PinFaultSelfTest(rig.protocol).Run(0x12, 200ms), result::kTimeout);
    }
    {
        ControllerRig rig({.objects = test::ObjectsWith(object::T25, 0)});
        ASSERT_EQ(rig.Connect(), 0);
        EXPECT_EQ(PinFaultSelfTest(rig.protocol).Run(), result::kObjectMissing);
        EXPECT_TRUE(rig.controller->memoryWrites().empty());  // nothing written to address 0
    }
    {
        ControllerRig rig;
        ASSERT_EQ(rig.Open(), 0);  // information block not read: no objects known
        EXPECT_EQ(PinFaultSelfTest(rig.protocol).Run(), result::kObjectMissing);
    }
}

}  // namespace
}  // namespace zx
