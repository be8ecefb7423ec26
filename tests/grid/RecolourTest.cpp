// The palette and Recolour.
#include <gtest/gtest.h>

#include "GridTestUtil.h"
#include "grid/Palette.h"
#include "grid/Recolour.h"

namespace zx::grid {
namespace {

using test::Arm;
using test::Frame;

// Searches the palette in order for a colour and returns its index, or −1 when the colour is not
// an entry, so the tests can check indices rather than RGB values.
int IndexOf(Colour c) {
    const auto& p = Palette::Colours();
    for (int i = 0; i < Palette::kSize; ++i)
        if (p[static_cast<std::size_t>(i)] == c) return i;
    return -1;
}

// The 1024 entries form four runs of 256, each moving one channel: green rises from blue to cyan,
// blue falls to green, red rises to yellow, and green falls to red. For example, 300 is 44 into
// the second run, so blue is 255 − 44 = 211. Indices outside 0…1023 clamp to the ends.
TEST(Palette, FourRuns) {
    EXPECT_EQ(Palette::At(0), MakeColour(0, 0, 255));       // blue
    EXPECT_EQ(Palette::At(255), MakeColour(0, 255, 255));   // cyan
    EXPECT_EQ(Palette::At(256), MakeColour(0, 255, 255));
    EXPECT_EQ(Palette::At(511), MakeColour(0, 255, 0));     // green
    EXPECT_EQ(Palette::At(512), MakeColour(0, 255, 0));
    EXPECT_EQ(Palette::At(767), MakeColour(255, 255, 0));   // yellow
    EXPECT_EQ(Palette::At(768), MakeColour(255, 255, 0));
    EXPECT_EQ(Palette::At(1023), MakeColour(255, 0, 0));    // red
    // MakeColour puts red in the low byte, so red equals 0x0000FF and blue equals 0xFF0000.
    EXPECT_EQ(Palette::At(1023), 0x0000FFu);
    EXPECT_EQ(Palette::At(0), 0xFF0000u);
    EXPECT_EQ(Palette::At(100), MakeColour(0, 100, 255));
    EXPECT_EQ(Palette::At(300), MakeColour(0, 255, 211));
    EXPECT_EQ(Palette::At(600), MakeColour(88, 255, 0));
    EXPECT_EQ(Palette::At(900), MakeColour(255, 123, 0));
    EXPECT_EQ(Palette::At(-5), Palette::At(0));
    EXPECT_EQ(Palette::At(5000), Palette::At(1023));
}

struct IndexCase {
    std::int32_t reading;
    int index;
};

class ThresholdColours : public ::testing::TestWithParam<IndexCase> {};

// Thresholds 19000 and 28000 map a 9000-wide range onto 0…1023. 23500 gives 4500 × 1023 / 9000 =
// 511.5, truncated to 511, and 19009 gives 1.02, so 1. Readings outside the range clamp.
TEST_P(ThresholdColours, PaletteIndexAtTheThresholds) {
    CColorGrid grid;
    grid.SetSize(1, 1);
    grid.SetPanelThresholds(19000, 28000);
    Arm(grid);
    grid.EvaluateFrame(Frame(1, 1, GetParam().reading));
    EXPECT_EQ(IndexOf(grid.GetNode(0, 0).colour), GetParam().index) << GetParam().reading;
}

INSTANTIATE_TEST_SUITE_P(Readings, ThresholdColours,
                         ::testing::Values(IndexCase{19000, 0}, IndexCase{28000, 1023}, IndexCase{23500, 511},
                                           IndexCase{18000, 0}, IndexCase{40000, 1023}, IndexCase{19009, 1},
                                           IndexCase{0, 0}),
                         [](const auto& p) { return "reading_" + std::to_string(p.param.reading); });

TEST(Recolour, PaletteIndexArithmetic) {
    EXPECT_EQ(PaletteIndex(19000, 19000, RangeScale({19000, 28000})), 0);
    EXPECT_EQ(PaletteIndex(28000, 19000, RangeScale({19000, 28000})), 1023);
    // A reading below the low end clamps to 0, and a difference of 4e9, past the int32 range,
    // still gives 1023.
    EXPECT_EQ(PaletteIndex(5, 10, 1.0f), 0);
    EXPECT_EQ(PaletteIndex(2000000000, -2000000000, 1.0f), 1023);
    // Equal thresholds give a scale of 0, which sends every reading to entry 0.
    EXPECT_EQ(RangeScale({5, 5}), 0.0f);
    EXPECT_EQ(RangeScale({28000, 19000}), RangeScale({19000, 28000}));  // |high − low|
    // Single precision: for some widths the top of the range lands on 1022.
    EXPECT_EQ(PaletteIndex(200, 100, RangeScale({100, 200})), 1022);
    EXPECT_EQ(PaletteIndex(1123, 100, RangeScale({100, 1123})), 1023);
}

// In mode 0 with no groups, the range is the frame's own lowest and highest reading. Four equal
// readings give zero width, so every node gets entry 0.
TEST(Recolour, ObservedRangeWithoutModeGroupAllSameIsEntryZero) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.SetTestMode(0);
    grid.EvaluateFrame(Frame(2, 2, 777));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(grid.GetNode(y, x).colour, Palette::At(0));
    grid.EvaluateFrame(Frame({{100, 301}, {200, 150}}));
    EXPECT_EQ(grid.GetNode(0, 0).colour, Palette::At(0));
    EXPECT_EQ(grid.GetNode(0, 1).colour, Palette::At(1023));
    // (100 + 301) / 2 = 200, whereas the mean of the four readings is 751 / 4 = 187.
    auto guard = grid.Lock();
    const GridData& d = grid.Data(guard);
    EXPECT_EQ(d.scaleMin, 100);
    EXPECT_EQ(d.scaleMax, 301);
    EXPECT_EQ(d.scaleMid, 200);  // midpoint, not the average
}

TEST(Recolour, MaskedNodeDoesNotWidenTheRangeButIsColouredByIt) {
    CColorGrid grid;
    grid.SetSize(1, 3);
    grid.SetTestMode(0);
    // The mask is set before the frame, so the 5000 at x 2 stays out of the observed low and high.
    grid.ApplyStatusAt(NS_MASK, 0, 2, OP_ASSIGN);
    grid.EvaluateFrame(Frame({{100, 1123, 5000}}));  // observed range 100 … 1123: scale 1
    auto guard = grid.Lock();
    const GridData& d = grid.Data(guard);
    EXPECT_EQ(d.scaleMax, 1123);
    EXPECT_EQ(d.Node(0, 2).colour, Palette::At(1023));  // clamped, but coloured
    EXPECT_EQ(d.Node(0, 1).colour, Palette::At(1023));
}

TEST(Recolour, ColourGroupsTakeTheirRangeFromTheGroupBefore) {
    CColorGrid grid;
    grid.SetSize(1, 4);
    grid.SetPanelThresholds(0, 1023);
    // Group 0's own thresholds (2000 and 1000) do not colour group 0's nodes; the checks show
    // those nodes coloured by the panel range 0…1023.
    grid.AddGroup(0, 0, 2, 1, 0);
    grid.ApplyGroup(0, true);
    grid.SetGroupThresholds(2000, 1000, 0);
    {
        // A node of colour group 1 (drawn with the mouse) is coloured by group 0's thresholds.
        grid.AddGroup(2, 0, 2, 1, 1);
        grid.ApplyGroup(1, true);  // group = 1 on x 2..3
    }
    grid.EvaluateFrame(Frame({{0, 1023, 1000, 1500}}));
    EXPECT_EQ(grid.GetNode(0, 0).colour, Palette::At(0));
    EXPECT_EQ(grid.GetNode(0, 1).colour, Palette::At(1023));
    EXPECT_EQ(grid.GetNode(0, 2).colour, Palette::At(0));    // 1000 in 1000 … 2000
    EXPECT_EQ(grid.GetNode(0, 3).colour, Palette::At(511));  // 1500: 500 × 1023 / 1000
}

// In sample mode without extern parameters, a group's range has zero width, so group 1's 20000
// gives entry 0.
TEST(Recolour, SampleModeWithoutLegacyImportGivesGroupsZeroRange) {
    CColorGrid grid;
    grid.SetSize(1, 2);
    grid.SetTestMode(TM_SAMPLE);
    grid.AddGroup(0, 0, 1, 1, 0);
    grid.AddGroup(1, 0, 1, 1, 1);
    grid.ApplyGroup(1, true);  // (0, 1) in colour group 1
    grid.EvaluateFrame(Frame({{10, 20000}}));
    EXPECT_EQ(grid.GetNode(0, 1).colour, Palette::At(0));
    // With extern parameters: range (upper 5, lower 4).
    std::array<std::int32_t, 8> upper{};
    std::array<std::int32_t, 8> lower{};
    // These values give group 1 the range 10000…30000, which is 20000 wide. Its reading of 20000
    // gives 10000 × 1023 / 20000 = 511.5, so 511. Recolour applies the new range to the reading
    // already held.
    upper[5] = 10000;
    lower[4] = 30000;
    grid.SetExternParameters(upper, lower);
    grid.Recolour();
    EXPECT_EQ(grid.GetNode(0, 1).colour, Palette::At(511));
}

// Thresholds 100…200 make 50 LOW, 150 within range and 250 HIGH. Each SetDisplayStyle recolours
// without a new frame.
TEST(Recolour, DisplayStyles) {
    CColorGrid grid;
    grid.SetSize(1, 3);
    grid.SetPanelThresholds(100, 200);
    Arm(grid);
    grid.EvaluateFrame(Frame({{50, 150, 250}}));
    grid.SetDisplayStyle(STYLE_MONO);
    EXPECT_EQ(grid.GetNode(0, 0).colour, 0xCFE8CCu);
    grid.SetDisplayStyle(STYLE_TEXT);
    EXPECT_EQ(grid.GetNode(0, 0).colour, 0xC8C8C8u);
    grid.SetDisplayStyle(STYLE_BACKGROUND);
    EXPECT_EQ(grid.GetNode(0, 0).colour, 0xFF0000u);  // LOW: blue
    EXPECT_EQ(grid.GetNode(0, 1).colour, 0xCCEDC7u);
    EXPECT_EQ(grid.GetNode(0, 2).colour, 0x0000FFu);  // HIGH: red
    grid.ApplyStatusAt(NS_TOUCH | NS_LOW | NS_HIGH, 0, 1, OP_ASSIGN);
    grid.Recolour();
    EXPECT_EQ(grid.GetNode(0, 1).colour, 0x0000FFu);  // both: red
    // A short bit outranks HIGH. G and V have their own colours, while S and the combined short
    // with HIGH both give 0x00FFFF.
    const std::pair<std::uint32_t, Colour> shorts[] = {
        {NS_SHORT_G, 0x32FFFF}, {NS_SHORT_V, 0x64FFFF}, {NS_SHORT_S, 0x00FFFF}, {NS_SHORT_ANY | NS_HIGH, 0x00FFFF}};
    for (auto [bits, colour] : shorts) {
        grid.ApplyStatusAt(NS_TOUCH | bits, 0, 1, OP_ASSIGN);
        grid.Recolour();
        EXPECT_EQ(grid.GetNode(0, 1).colour, colour) << std::hex << bits;
    }
    // An unknown style falls back to the palette and ignores the short and HIGH bits still set on
    // the node: 150 gives 50 × 1023 / 100 = 511.5, so 511.
    grid.SetDisplayStyle(9);
    EXPECT_EQ(grid.GetNode(0, 1).colour, Palette::At(511));
}

// 256 either way stays white. 5000, beyond the range, saturates to pure red, as does any reading
// against a zero-width range.
TEST(Recolour, DifferenceTextStyle) {
    EXPECT_EQ(DifferenceColour(256, {0, 1024}), 0xFFFFFFu);
    EXPECT_EQ(DifferenceColour(-256, {0, 1024}), 0xFFFFFFu);
    // h = (|0| + 512) × 255 / 1024 = 127, c = 128: red 255, green and blue 128.
    EXPECT_EQ(DifferenceColour(512, {0, 1024}), MakeColour(255, 128, 128));
    EXPECT_EQ(DifferenceColour(5000, {0, 1024}), MakeColour(255, 0, 0));
    EXPECT_EQ(DifferenceColour(5000, {1024, 1024}), MakeColour(255, 0, 0));  // zero width

    CColorGrid grid;
    grid.SetSize(1, 3);
    grid.SetTestMode(TM_DIFFERENCE);
    grid.SetDisplayStyle(STYLE_TEXT);
    grid.EvaluateFrame(Frame({{0, 100, 700}}));
    // Range 0 = (observed low 0, 1024): 700 × 255 / 1024 = 174, c = 81.
    EXPECT_EQ(grid.GetNode(0, 0).colour, 0xFFFFFFu);
    EXPECT_EQ(grid.GetNode(0, 1).colour, 0xFFFFFFu);
    EXPECT_EQ(grid.GetNode(0, 2).colour, MakeColour(255, 81, 81));
}

// The panel thresholds play no part here. The range runs from the observed low, 24, up to 1024, so
// it is 1000 wide: 24 gives entry 0, and 1024 gives 1000 × 1023 / 1000 = 1023.
TEST(Recolour, DifferenceColourStyleUsesObservedLowTo1024) {
    CColorGrid grid;
    grid.SetSize(1, 2);
    grid.SetTestMode(TM_THRESHOLD | TM_DIFFERENCE);
    grid.SetPanelThresholds(19000, 28000);
    grid.EvaluateFrame(Frame({{24, 1024}}));
    EXPECT_EQ(grid.GetNode(0, 0).colour, Palette::At(0));
    EXPECT_EQ(grid.GetNode(0, 1).colour, Palette::At(1023));
}

TEST(Recolour, GroupNumbersAboveNineArePaletteEntryZero) {
    GridData d;
    d.nodes.resize(boost::extents[1][2]);
    d.testMode = 0;
    // The seventh field is the group: 12 here and 0 on the next node. A group above nine gets
    // entry 0, so the observed range comes from the other node alone.
    d.Node(0, 0) = GridNode{500, NS_TOUCH, 0, 500, 0, {}, 12, 0};
    d.Node(0, 1) = GridNode{900, NS_TOUCH, 0, 900, 0, {}, 0, 0};
    RecolourNodes(d);
    EXPECT_EQ(d.Node(0, 0).colour, Palette::At(0));
    EXPECT_EQ(d.scaleMin, 900);  // the group-12 node took no part
}

}  // namespace
}  // namespace zx::grid
