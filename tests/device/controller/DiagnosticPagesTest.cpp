// The T37 page walk for the mutual-capacitance modes against the virtual controller.

#include "device/controller/DiagnosticPageReader.h"

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

using test::ControllerRig;

// Each cell gets its own value: x 3, y 7 gives 16307, and the largest on 32 × 52 is 19151.
std::uint16_t Pattern(int x, int y) { return static_cast<std::uint16_t>(16000 + x * 100 + y); }
constexpr sim::ControllerIdentity kThreePass{0xA0, 0x00, 0x10, 0xAA, 27, 42};

TEST(DiagnosticPages, BothModesBothLayouts) {
    struct Case {
        const char* name;
        sim::ControllerIdentity identity;
        std::uint8_t mode;
        int x, y;
    };
    // By the case names, mode 0x11 reads references and 0x10 reads deltas. The small matrix and
    // three-pass identities change how the pages are laid out.
    for (const Case& c : {Case{"references", {}, 0x11, 32, 52}, Case{"deltas", {}, 0x10, 32, 52},
                          Case{"small matrix", {.matrixX = 12, .matrixY = 9}, 0x11, 12, 9},
                          Case{"three passes", kThreePass, 0x11, 27, 42},
                          Case{"three passes, deltas", kThreePass, 0x10, 27, 42}}) {
        ControllerRig rig({.identity = c.identity});
        rig.controller->panel().setPattern(Pattern);
        ASSERT_EQ(rig.Connect(), 0) << c.name;
        DiagnosticData data;
        ASSERT_EQ(DiagnosticPageReader(rig.protocol).Read(c.mode, data), 0) << c.name;
        ASSERT_EQ(data.x, c.x) << c.name;
        ASSERT_EQ(data.y, c.y) << c.name;
        ASSERT_EQ(data.values.size(), static_cast<std::size_t>(c.x * c.y)) << c.name;
        const std::uint16_t baseline = rig.controller->panel().baseline();
        for (int x = 0; x < c.x; ++x) {
            for (int y = 0; y < c.y; ++y) {
                // Deltas are the pattern minus the panel baseline, wrapped to 16 bits.
                const std::uint16_t expected =
                    c.mode == 0x11 ? Pattern(x, y) : static_cast<std::uint16_t>(Pattern(x, y) - baseline);
                // Values come out x-major: cell x 1, y 0 on a 52-row matrix is index 52.
                ASSERT_EQ(data.values[static_cast<std::size_t>(x * c.y + y)], expected)
                    << c.name << " x " << x << " y " << y;
            }
        }
    }
}

// Pins the three-pass page layout independently of the reader: a pass covers a window of
// Y / 3 columns row by row, eight pages per pass.
TEST(DiagnosticPages, ThreePassPagesCarryColumnWindows) {
    ControllerRig rig({.identity = kThreePass});
    rig.controller->panel().setPattern(Pattern);
    ASSERT_EQ(rig.Connect(), 0);
    // Page layout: byte 0 is the mode, byte 1 the page number, then 64 little-endian 16-bit
    // values.
    std::array<std::uint8_t, 130> page{};
    // Writes the code to the T6 diagnostic byte and polls it up to five times until it reads 0,
    // meaning the command was taken. Then it reads the T37 page.
    auto command = [&](std::uint8_t code) {
        const std::array<std::uint8_t, 1> value{code};
        ASSERT_EQ(rig.protocol.WriteObject(object::T6, 0, object::kT6Diagnostic, value), 0);
        std::array<std::uint8_t, 1> state{0xFF};
        for (int i = 0; i < 5 && state[0] != 0; ++i) {
            ASSERT_EQ(rig.protocol.ReadObject(object::T6, 0, object::kT6Diagnostic, state), 0);
        }
        ASSERT_EQ(state[0], 0);
        ASSERT_EQ(rig.protocol.ReadObject(object::T37, 0, 0, page), 0);
    };
    auto value = [&](int v) { return page[2 + 2 * v] | (page[3 + 2 * v] << 8); };
    command(0x11);
    EXPECT_EQ(page[0], 0x11);
    EXPECT_EQ(page[1], 0);
    EXPECT_EQ(value(0), Pattern(0, 0));
    EXPECT_EQ(value(13), Pattern(0, 13));
    // 42 Y lines / 3 passes gives 14 columns, so value 14 starts x 1.
    EXPECT_EQ(value(14), Pattern(1, 0));  // the window is 14 columns wide
    // Eight page-forward commands reach page 8, which is the first page of pass 1.
    for (int p = 1; p <= 8; ++p) command(0x01);
    EXPECT_EQ(page[1], 8);
    EXPECT_EQ(value(0), Pattern(0, 14));  // pass 1 starts again at row 0, column 14
    EXPECT_EQ(value(14), Pattern(1, 14));
}

TEST(DiagnosticPages, FailuresGiveCodes) {
    struct Case {
        const char* name;
        std::vector<sim::ObjectSpec> objects;
        std::function<void(sim::VirtualController&)> fault;
        std::uint8_t mode;
        int expected;
    };
    // Cases that need no fault injected use this no-op.
    const auto none = [](sim::VirtualController&) {};
    const auto defaults = sim::ControllerRegisterMap::DefaultObjects();
    for (const Case& c : {
             // 0x12 is neither mode, so it is refused before anything is sent.
             Case{"unknown mode", defaults, none, 0x12, result::kBadArgument},
             Case{"no T37", test::ObjectsWith(object::T37, 0), none, 0x11, result::kObjectMissing},
             Case{"T37 without room for a value", test::ObjectsWith(object::T37, 3), none, 0x11,
                  result::kObjectMissing},
             Case{"no T6", test::ObjectsWith(object::T6, 0), none, 0x11, result::kObjectMissing},
             Case{"command never taken", defaults, [](auto& c) { c.setDiagnosticStuck(true); }, 0x11,
                  result::kTimeout},
             Case{"first page numbered wrong", defaults, [](auto& c) { c.setPageFault(sim::PageFault{0, false}); },
                  0x11, result::kUnexpectedData},
             Case{"later page numbered wrong", defaults, [](auto& c) { c.setPageFault(sim::PageFault{5, false}); },
                  0x10, result::kUnexpectedData},
             Case{"page of another mode", defaults, [](auto& c) { c.setPageFault(sim::PageFault{3, true}); }, 0x11,
                  result::kUnexpectedData},
         }) {
        ControllerRig rig({.objects = c.objects});
        // The fault is set before Connect, so it is in force from the very first diagnostic
        // command.
        c.fault(*rig.controller);
        ASSERT_EQ(rig.Connect(), 0) << c.name;
        DiagnosticData data;
        EXPECT_EQ(DiagnosticPageReader(rig.protocol).Read(c.mode, data), c.expected) << c.name;
        // Every failure leaves data.values empty, with no partial frame.
        EXPECT_TRUE(data.values.empty()) << c.name;
    }
}

}  // namespace
}  // namespace zx
