// The two factory configurations on the virtual controller: the writes byte for byte, what the
// controller holds and keeps after them, and a sequence that cannot complete.

#include <gtest/gtest.h>

#include "acquisition/service/RecoverySequence.h"
#include "device/controller/ControllerFixture.h"
#include "device/controller/ObjectType.h"

namespace zx::test {
namespace {

using service::Generation;
using service::RecoverySequence;
using Bytes = std::vector<std::uint8_t>;

const Bytes kTouchArea{0x81, 0, 0, 32, 52, 0, 96, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0,    0, 0, 0,  0,  0, 0,  0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kKeyArea{0, 0, 0, 0, 0, 0, 96, 255, 0, 0, 0};
const Bytes kLimits{0x60, 0x6D, 0x38, 0x4A};  // 28000, 19000

struct Write {
    std::uint16_t address;
    Bytes data;
    bool operator==(const Write&) const = default;
};

std::vector<Write> WritesOf(sim::VirtualController& controller) {
    std::vector<Write> writes;
    for (const auto& w : controller.memoryWrites()) writes.push_back({w.address, w.data});
    return writes;
}

class Recovery : public ::testing::Test {
  protected:
    explicit Recovery(const ControllerSetup& setup = {}) : rig(setup) {}
    void SetUp() override {
        ASSERT_EQ(rig.Connect(), 0);
        // Touch configuration of the panel's own that a factory configuration must not keep.
        rig.controller->configure([](sim::ControllerRegisterMap& r) {
            const Bytes leftovers(36, 0x77);
            r.write(r.address(object::T9), leftovers);
        });
    }
    std::uint16_t LimitEntry() { return rig.controller->registers().signalLimitAddress(object::T9); }
    std::uint16_t T6BackUp() { return static_cast<std::uint16_t>(rig.Address(object::T6) + 1); }

    ControllerRig rig;
};

TEST_F(Recovery, OldGenerationWritesItsBlocksAndBacksThemUp) {
    const auto outcome = RecoverySequence(rig.protocol).Run(Generation::Old);
    ASSERT_TRUE(outcome.Succeeded()) << outcome.operation << " " << outcome.code;
    EXPECT_EQ(RecoverySequence::Message(Generation::Old, outcome), "初始化成功！");

    const std::vector<Write> expected{
        {rig.Address(object::T9),
         {0x81, 0,    0,    32,   52, 0,    96, 255, 1, 0, 10, 15, 1,  0x41, 10, 20, 30, 20,
          0xFF, 0x0F, 0xFF, 0x0F, 5,  0xF6, 5,  5,   0, 0, 0,  0,  32, 20,   51, 53, 0,  1}},
        {rig.Address(object::T7), {255, 255, 255, 3}},
        {rig.Address(object::T15), kKeyArea},
        {rig.Address(object::T9), kTouchArea},
        {rig.Address(object::T9), {0x81}},  // the limit record's enabled bit
        {LimitEntry(), kLimits},
        {T6BackUp(), {0x55}},
    };
    EXPECT_EQ(WritesOf(*rig.controller), expected);
    EXPECT_EQ(rig.controller->backups(), 1);

    // What the controller holds after a power cycle: the touch-area block, not the full block.
    rig.controller->configure([](sim::ControllerRegisterMap&) {});
    EXPECT_EQ(rig.Memory(rig.Address(object::T9), 36), kTouchArea);
    EXPECT_EQ(rig.Memory(rig.Address(object::T7), 4), (Bytes{255, 255, 255, 3}));
    EXPECT_EQ(rig.Memory(rig.Address(object::T15), 11), kKeyArea);
    EXPECT_EQ(rig.Memory(LimitEntry(), 4), kLimits);
}

TEST_F(Recovery, NewGenerationWritesTheTouchEngineAndBacksUpTwice) {
    const Bytes before = rig.Memory(rig.Address(object::T7), 4);
    const auto outcome = RecoverySequence(rig.protocol).Run(Generation::New);
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_EQ(RecoverySequence::Message(Generation::New, outcome), "新版本高速版本初始化成功！");
    EXPECT_EQ(rig.controller->backups(), 2);
    EXPECT_EQ(rig.Memory(rig.Address(object::T46), 11), (Bytes{4, 0, 10, 16, 0, 0, 1, 0, 0, 0, 15}));
    EXPECT_EQ(rig.Memory(rig.Address(object::T9), 36), kTouchArea);
    EXPECT_EQ(rig.Memory(rig.Address(object::T15), 11), kKeyArea);
    EXPECT_EQ(rig.Memory(rig.Address(object::T7), 4), before);  // the new generation leaves T7 alone
}

// A link lost in the middle: the technician is told which operation failed, never the success.
TEST_F(Recovery, LinkLostMidSequenceNamesTheFailedOperation) {
    rig.controller->unplugAfterWrites(2);  // T9 and T7 get through, the key area is lost
    const auto outcome = RecoverySequence(rig.protocol).Run(Generation::Old);
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_EQ(outcome.operation, "写入区域");
    const std::string message = RecoverySequence::Message(Generation::Old, outcome);
    EXPECT_EQ(message, "写入区域失败，错误代码：" + std::to_string(outcome.code));
    EXPECT_EQ(rig.controller->backups(), 0);
    EXPECT_EQ(WritesOf(*rig.controller).size(), 3u);  // nothing after the failed one
}

class RecoveryWithoutTouchEngine : public Recovery {
  protected:
    RecoveryWithoutTouchEngine() : Recovery({.objects = ObjectsWith(object::T46, 0)}) {}
};

TEST_F(RecoveryWithoutTouchEngine, NewGenerationStillSucceeds) {
    const auto outcome = RecoverySequence(rig.protocol).Run(Generation::New);
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(rig.controller->backups(), 2);
}

class RecoveryWithSmallTouchEngine : public Recovery {
  protected:
    RecoveryWithSmallTouchEngine() : Recovery({.objects = ObjectsWith(object::T46, 5)}) {}
};

TEST_F(RecoveryWithSmallTouchEngine, NewGenerationCutsTheBlockToTheObject) {
    ASSERT_TRUE(RecoverySequence(rig.protocol).Run(Generation::New).Succeeded());
    EXPECT_EQ(rig.Memory(rig.Address(object::T46), 5), (Bytes{4, 0, 10, 16, 0}));
}

TEST(RecoveryRule, OldGenerationOnlyBelowVersion0x12) {
    EXPECT_TRUE(RecoverySequence::OldGenerationAllowed(0x11));
    EXPECT_FALSE(RecoverySequence::OldGenerationAllowed(0x12));
    EXPECT_FALSE(RecoverySequence::OldGenerationAllowed(0x20));
}

}  // namespace
}  // namespace zx::test
