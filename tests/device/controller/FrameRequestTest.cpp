// One raw frame end to end: diagnostic code, stream, copy into the caller's buffer.

#include "device/controller/FrameRequest.h"

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

using test::ControllerRig;
using Frame = std::array<std::uint8_t, UsbTransport::kFrameBytes>;

std::uint16_t ValueAt(const Frame& frame, std::size_t element) {
    return static_cast<std::uint16_t>(frame[2 * element] | (frame[2 * element + 1] << 8));
}

// The acquisition's code streams the readings, the self-test's code the signal changes.
TEST(FrameRequest, StreamLandsInTheCallersBuffer) {
    ControllerRig rig;
    rig.controller->panel().setPattern([](int x, int y) { return static_cast<std::uint16_t>(x * 52 + y); });
    rig.controller->panel().setSignalSource([] {
        sim::SignalFrame changes{};
        for (std::size_t i = 0; i < changes.size(); ++i) changes[i] = static_cast<std::int16_t>(-static_cast<int>(i));
        return changes;
    });
    ASSERT_EQ(rig.Connect(), 0);
    for (const std::uint8_t code : {kFrameCodeAcquisition, kFrameCodeSelfTest}) {
        Frame frame{};
        ASSERT_EQ(RequestFrame(rig.protocol, code, frame), 0);
        for (std::size_t i = 0; i < 1664; ++i) {
            const auto expected = code == kFrameCodeSelfTest ? static_cast<std::uint16_t>(-static_cast<int>(i))
                                                             : static_cast<std::uint16_t>(i);
            ASSERT_EQ(ValueAt(frame, i), expected) << "element " << i;
        }
        const auto writes = rig.controller->memoryWrites();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().address, 0x160);
        EXPECT_EQ(writes.back().data, std::vector<std::uint8_t>{code});
    }
}

// The stream is laid out by 52 Y lines whatever the matrix: a controller of 17 Y lines has its
// X line 20 at element 20 × 52 + y, far beyond its first 32 × 17 values.
TEST(FrameRequest, ShortMatrixKeepsEveryXLine) {
    ControllerRig rig({.identity = {.matrixX = 32, .matrixY = 17}});
    rig.controller->panel().setPattern([](int x, int y) { return static_cast<std::uint16_t>(x * 52 + y + 1); });
    ASSERT_EQ(rig.Connect(), 0);
    Frame frame{};
    ASSERT_EQ(RequestFrame(rig.protocol, kFrameCodeAcquisition, frame), 0);
    for (const std::size_t element : {20 * 52 + 5, 31 * 52 + 16})
        EXPECT_EQ(ValueAt(frame, element), element + 1) << "element " << element;
}

TEST(FrameRequest, LateStreamGivesAZeroedFrameAndTheNextOneArrives) {
    ControllerRig rig({.identity = {.matrixX = 20, .matrixY = 30}});
    rig.controller->panel().setPattern([](int, int) { return std::uint16_t{0x1234}; });
    ASSERT_EQ(rig.Connect(), 0);
    rig.controller->setReportInterval(std::chrono::milliseconds(5));  // 58 reports take 290 ms
    Frame frame;
    frame.fill(0xEE);
    EXPECT_EQ(RequestFrame(rig.protocol, kFrameCodeAcquisition, frame), result::kFrameTimeout);
    for (std::size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0) << "byte " << i;

    rig.controller->setReportInterval(std::chrono::microseconds(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late stream ends
    ASSERT_EQ(RequestFrame(rig.protocol, kFrameCodeAcquisition, frame), 0);
    EXPECT_EQ(ValueAt(frame, 0), 0x1234);
    EXPECT_EQ(ValueAt(frame, 20 * 30 - 1), 0x1234);
}

// Where the frame request's diagnostic code goes: the known firmware's fixed address, else byte 5
// of the command processor as the object table places it. Never address 0, the read-only
// information block: a code written there is refused and every frame would time out as zeros.
struct DiagnosticCase {
    const char* name;
    sim::ControllerIdentity identity;
    std::uint16_t knownAddress;  // 0: not in the firmware table
};

void PrintTo(const DiagnosticCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameRequestDiagnostic : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(FrameRequestDiagnostic, CodeReachesTheCommandProcessorAndTheFrameArrives) {
    ControllerRig rig({.identity = GetParam().identity});
    rig.controller->panel().setPattern(
        [](int x, int y) { return static_cast<std::uint16_t>(20000 + x * 52 + y); });
    ASSERT_EQ(rig.Connect(), 0);
    const std::uint16_t commandByte = rig.Address(object::T6) + object::kT6Diagnostic;
    if (GetParam().knownAddress != 0) {
        EXPECT_EQ(commandByte, GetParam().knownAddress);  // the controller lays T6 out to match
    }

    Frame frame;
    frame.fill(0xEE);
    ASSERT_EQ(RequestFrame(rig.protocol, kFrameCodeAcquisition, frame), 0);
    EXPECT_EQ(rig.controller->framesStreamed(), 1);
    for (std::size_t i = 0; i < 32 * 52; ++i) ASSERT_EQ(ValueAt(frame, i), 20000 + i) << "element " << i;
    const auto writes = rig.controller->memoryWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].address, commandByte);
    EXPECT_EQ(writes[0].data, std::vector<std::uint8_t>{kFrameCodeAcquisition});
    EXPECT_TRUE(writes[0].accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, FrameRequestDiagnostic,
    ::testing::Values(DiagnosticCase{"A2_1_0_AA", {0xA2, 0x00, 0x10, 0xAA}, 0x12A},
                      DiagnosticCase{"A2_1_1_AA", {0xA2, 0x00, 0x11, 0xAA}, 0x13C},
                      DiagnosticCase{"A2_1_2_AA", {0xA2, 0x00, 0x12, 0xAA}, 0x148},
                      DiagnosticCase{"A2_2_0_AB", {0xA2, 0x00, 0x20, 0xAB}, 0x160},
                      DiagnosticCase{"A2_Variant0B_2_0_01", {0xA2, 0x0B, 0x20, 0x01}, 0x160},
                      DiagnosticCase{"A2_UnknownBuild", {0xA2, 0x00, 0x20, 0xAA}, 0},
                      DiagnosticCase{"A2_UnknownVariantVersion", {0xA2, 0x0B, 0x10, 0xAA}, 0},
                      DiagnosticCase{"FamilyA0", {0xA0, 0x00, 0x20, 0xAB}, 0},
                      DiagnosticCase{"FamilyA1", {0xA1, 0x00, 0x10, 0xAA}, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FrameRequest, ControllerWithoutCommandProcessorGetsNothingWritten) {
    ControllerRig rig({.identity = {0xA1, 0x00, 0x10, 0xAA}, .objects = test::ObjectsWith(object::T6, 0)});
    ASSERT_EQ(rig.Connect(), 0);
    Frame frame;
    frame.fill(0xEE);
    EXPECT_EQ(RequestFrame(rig.protocol, kFrameCodeAcquisition, frame), result::kFrameTimeout);
    EXPECT_TRUE(rig.controller->memoryWrites().empty());
    EXPECT_EQ(rig.controller->framesStreamed(), 0);
    EXPECT_EQ(ValueAt(frame, 32 * 52 - 1), 0);
}

}  // namespace
}  // namespace zx
