// One raw frame end to end: diagnostic code, stream, copy into the caller's buffer.

#include "device/controller/FrameRequest.h"

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

using test::ControllerRig;
using Frame = std::array<std::uint8_t, UsbTransport::kFrameBytes>;

std::uint16_t ValueAt(const Frame& frame, std::size_t element) {
    return static_cast<std::uint16_t>(frame[2 * element] | (frame[2 * element + 1] << 8));
}

TEST(FrameRequest, StreamLandsInTheCallersBuffer) {
    ControllerRig rig;
    rig.controller->panel().setPattern([](int x, int y) { return static_cast<std::uint16_t>(x * 52 + y); });
    ASSERT_EQ(rig.Connect(), 0);
    for (const std::uint8_t code : {kFrameCodeAcquisition, kFrameCodeSelfTest}) {
        Frame frame{};
        ASSERT_EQ(RequestFrame(rig.protocol, code, frame), 0);
        for (std::size_t i = 0; i < 1664; ++i) ASSERT_EQ(ValueAt(frame, i), i) << "element " << i;
        const auto writes = rig.controller->memoryWrites();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().address, 0x160);
        EXPECT_EQ(writes.back().data, std::vector<std::uint8_t>{code});
    }
}

TEST(FrameRequest, LateStreamGivesAZeroedFrameAndTheNextOneArrives) {
    ControllerRig rig({.identity = {.matrixX = 20, .matrixY = 30}});
    rig.controller->panel().setPattern([](int, int) { return std::uint16_t{0x1234}; });
    ASSERT_EQ(rig.Connect(), 0);
    rig.controller->setReportInterval(std::chrono::milliseconds(5));  // 58 reports take 290 ms
    Frame frame;
    frame.fill(0xEE);
    EXPECT_EQ(RequestFrame(rig.protocol, kFrameCodeAcquisition, frame), result::kFrameTimeout);
    for (std::size_t i = 0; i < 20 * 30 * 2; ++i) ASSERT_EQ(frame[i], 0) << "byte " << i;
    EXPECT_EQ(frame[20 * 30 * 2], 0xEE);  // beyond X × Y nothing is touched

    rig.controller->setReportInterval(std::chrono::microseconds(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late stream ends
    ASSERT_EQ(RequestFrame(rig.protocol, kFrameCodeAcquisition, frame), 0);
    EXPECT_EQ(ValueAt(frame, 0), 0x1234);
    EXPECT_EQ(ValueAt(frame, 20 * 30 - 1), 0x1234);
}

TEST(FrameRequest, DiagnosticAddressFollowsTheFirmware) {
    struct Case {
        std::uint8_t family, variant, version, build;
        std::uint16_t address;
    };
    for (const Case c : {Case{0xA2, 0x00, 0x10, 0xAA, 0x12A}, Case{0xA2, 0x00, 0x11, 0xAA, 0x13C},
                         Case{0xA2, 0x00, 0x12, 0xAA, 0x148}, Case{0xA2, 0x00, 0x20, 0xAB, 0x160},
                         Case{0xA2, 0x0B, 0x20, 0x01, 0x160}, Case{0xA2, 0x00, 0x20, 0xAA, 0},
                         Case{0xA2, 0x0B, 0x10, 0xAA, 0}, Case{0xA0, 0x00, 0x20, 0xAB, 0},
                         Case{0xA1, 0x00, 0x10, 0xAA, 0}}) {
        ControllerRig rig({.identity = {c.family, c.variant, c.version, c.build}});
        ASSERT_EQ(rig.Connect(), 0);
        Frame frame;
        frame.fill(0xEE);
        const int rc = RequestFrame(rig.protocol, kFrameCodeAcquisition, frame);
        const auto writes = rig.controller->memoryWrites();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].address, c.address) << std::hex << int(c.family) << " " << int(c.variant);
        EXPECT_EQ(writes[0].data, std::vector<std::uint8_t>{kFrameCodeAcquisition});
        // Address 0 is the read-only family byte: the write is refused, no stream starts.
        EXPECT_EQ(rc, c.address == 0 ? result::kFrameTimeout : 0);
        EXPECT_EQ(rig.controller->framesStreamed(), c.address == 0 ? 0 : 1);
        if (c.address == 0) {
            EXPECT_EQ(ValueAt(frame, 32 * 52 - 1), 0);
        }
    }
}

}  // namespace
}  // namespace zx
