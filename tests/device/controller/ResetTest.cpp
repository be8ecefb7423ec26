// Back up and reset through the command processor, with the link reopened after the reset.

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "device/controller/ObjectType.h"
#include "device/controller/PanelAreas.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

using namespace std::chrono_literals;
using test::ControllerRig;

// The key area is backed up and the touch area is changed afterwards. After Reset(false) the link
// is receiving again and the device must be reread. Only the backed-up key area survives, while
// the touch area returns to 32 × 52.
TEST(ControllerReset, ResetReopensTheLinkAndKeepsOnlyWhatWasBackedUp) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    PanelAreas areas(rig.protocol);
    ASSERT_EQ(areas.WriteKeyArea({.XORIGN = 1, .XSIZE = 2, .YSIZE = 3, .GAIN = 4, .ENABLE = 1}), 0);
    ASSERT_EQ(rig.protocol.BackUp(), 0);
    EXPECT_EQ(rig.controller->backups(), 1);
    EXPECT_EQ(rig.Memory(rig.Address(object::T6) + object::kT6BackUp, 1)[0], 0);  // command taken
    ASSERT_EQ(areas.WriteTouchArea({.XSIZE = 10, .YSIZE = 10, .ENABLE = 1}), 0);  // not backed up

    ASSERT_EQ(rig.protocol.Reset(false), 0);
    EXPECT_EQ(rig.controller->resets(), 1);
    // A plain reset must not be counted as a bootloader reset.
    EXPECT_EQ(rig.controller->bootloaderResets(), 0);
    EXPECT_TRUE(rig.transport.IsReceiving());
    ASSERT_NE(rig.protocol.Device(), nullptr);
    EXPECT_FALSE(rig.protocol.Device()->Loaded());  // to be read again

    ASSERT_EQ(rig.protocol.ReadInformationBlock(), 0);
    AreaSetting touch;
    AreaSetting key;
    ASSERT_EQ(areas.ReadTouchArea(touch), 0);
    ASSERT_EQ(areas.ReadKeyArea(key), 0);
    EXPECT_EQ(std::tie(touch.XSIZE, touch.YSIZE), std::make_tuple(32, 52));
    EXPECT_EQ(std::tie(key.ENABLE, key.XORIGN, key.XSIZE, key.YSIZE, key.GAIN), std::make_tuple(1, 1, 2, 3, 4));
}

TEST(ControllerReset, BootloaderResetIsItsOwnCommand) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    // Reset(true) is counted only as a bootloader reset. Its last memory write is the single byte
    // 0xA5 at T6's address.
    ASSERT_EQ(rig.protocol.Reset(true), 0);
    EXPECT_EQ(rig.controller->bootloaderResets(), 1);
    EXPECT_EQ(rig.controller->resets(), 0);
    const auto writes = rig.controller->memoryWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().address, rig.Address(object::T6));
    EXPECT_EQ(writes.back().data, std::vector<std::uint8_t>{0xA5});
}

TEST(ControllerReset, SlowControllerIsWaitedFor) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    rig.controller->setResetDowntime(1200ms);  // back for the third attempt
    // Reset keeps trying to reopen the link until the controller comes back. Afterwards the link
    // is open and the block can be read.
    ASSERT_EQ(rig.protocol.Reset(false), 0);
    EXPECT_TRUE(rig.transport.IsOpen());
    EXPECT_EQ(rig.protocol.ReadInformationBlock(), 0);
}

TEST(ControllerReset, ControllerThatNeverReturnsGivesTheLastError) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    rig.controller->setResetDowntime(60s);
    // With a 60 s downtime, Reset gives up and returns the last reopen error, leaving the
    // transport closed.
    EXPECT_EQ(rig.protocol.Reset(false), UsbTransport::kNoHandle);  // not found, ten times
    EXPECT_FALSE(rig.transport.IsOpen());
}

TEST(ControllerReset, WithoutACommandProcessorNothingIsSent) {
    // Without T6, both Reset and BackUp return kObjectMissing. No memory write is made, and the
    // link stays open.
    ControllerRig rig({.objects = test::ObjectsWith(object::T6, 0)});
    ASSERT_EQ(rig.Connect(), 0);
    EXPECT_EQ(rig.protocol.Reset(false), result::kObjectMissing);
    EXPECT_EQ(rig.protocol.BackUp(), result::kObjectMissing);
    EXPECT_TRUE(rig.controller->memoryWrites().empty());
    EXPECT_TRUE(rig.transport.IsOpen());
}

}  // namespace
}  // namespace zx
