// The node grid model and its data operations.
#include <gtest/gtest.h>

#include "GridTestUtil.h"
#include "grid/StatusLabel.h"

namespace zx::grid {
namespace {

using test::Frame;

// A grid that was never sized has no nodes, so every node setter and EvaluateFrame leave nothing
// behind. The getters return their defaults: mode TM_THRESHOLD, check mask 0, no result flags, the
// colour style and a hidden banner.
TEST(ColorGridModel, NeverSizedGridIgnoresNodeOperations) {
    CColorGrid grid;
    EXPECT_EQ(grid.YCount(), 0);
    EXPECT_EQ(grid.XCount(), 0);
    grid.SetAllValues(5);
    grid.SetAllOffsets(5);
    grid.ApplyStatusAll(NS_KEY, OP_ASSIGN);
    grid.ApplyStatusAt(NS_KEY, 0, 0, OP_ASSIGN);
    grid.SetAdjacentPercent(0, 0, 100);
    grid.SetAdjacentPercentRegion(0, 0, 0, 0, 100, 0);
    grid.SetSampleUpper(MakeIntMatrix(0, 0));
    grid.EvaluateFrame(Frame(2, 2, 7));
    EXPECT_EQ(grid.GetStatus(0, 0), 0u);
    EXPECT_EQ(grid.GetAdjacentPercent(0, 0), 0);
    EXPECT_EQ(Rows(grid.GetRawMatrix()), 0);
    EXPECT_EQ(grid.GetTestMode(), TM_THRESHOLD);
    EXPECT_EQ(grid.GetCheckMask(), 0u);
    EXPECT_EQ(grid.GetResultFlags(), 0u);
    EXPECT_EQ(grid.GetDisplayStyle(), STYLE_COLOUR);
    const TextLine banner = grid.GetBanner();
    EXPECT_FALSE(banner.shown);
    EXPECT_EQ(banner.textColour, 0x0000FFu);
}

TEST(ColorGridModel, SetSizeResetsNodesAxesAndLimits) {
    CColorGrid grid;
    grid.SetSize(3, 2);
    grid.EvaluateFrame(Frame(3, 2, 77));
    grid.SetAllOffsets(4);
    grid.SetSampleUpper(Frame(3, 2, 9));
    grid.SetSize(4, 5);
    EXPECT_EQ(grid.YCount(), 4);
    EXPECT_EQ(grid.XCount(), 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const GridNode n = grid.GetNode(y, x);
            EXPECT_EQ(n.value, 0);
            EXPECT_EQ(n.raw, 0);
            EXPECT_EQ(n.offset, 0);
            EXPECT_EQ(n.status, NS_TOUCH);
            EXPECT_EQ(n.group, 0);
        }
    const IntMatrix upper = grid.GetSampleUpper();
    ASSERT_EQ(Rows(upper), 4);
    ASSERT_EQ(Cols(upper), 5);
    for (std::size_t i = 0; i < upper.num_elements(); ++i) EXPECT_EQ(upper.data()[i], 0);
    EXPECT_EQ(grid.FindYEntries(3), std::vector<int>{3});
    EXPECT_EQ(grid.XEntriesInRange(1, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(grid.FindXEntries(5).empty());
    // Data needs the guard returned by Lock, so the axes are read while the grid stays locked.
    auto guard = grid.Lock();
    const GridData& d = grid.Data(guard);
    EXPECT_EQ(d.yAxis[2].fillColour, 0xDCDCDCu);
    EXPECT_EQ(d.yAxis[2].textColour, 0xFF0000u);
    EXPECT_TRUE(d.xAxis[4].visible);
}

// Adjacent limits are kept by position across resizes, and new positions start at 0. The
// fractional 1550.9 was stored truncated, as 1550.
TEST(ColorGridModel, SetSizeKeepsAdjacentLimitsOfOldNodes) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.SetAllAdjacentPercent(1000);
    grid.SetAdjacentPercent(1, 1, 1550.9);
    grid.SetSize(3, 3);
    EXPECT_EQ(grid.GetAdjacentPercent(0, 0), 1000);
    EXPECT_EQ(grid.GetAdjacentPercent(1, 1), 1550);
    EXPECT_EQ(grid.GetAdjacentPercent(2, 0), 0);
    EXPECT_EQ(grid.GetAdjacentPercent(0, 2), 0);
    grid.SetSize(1, 1);  // shrinking keeps the surviving one
    EXPECT_EQ(grid.GetAdjacentPercent(0, 0), 1000);
}

// SetSize rebuilds only the node grid: groups added before any size, the test mode, the panel
// thresholds and the screen limits all survive it.
TEST(ColorGridModel, SetSizeLeavesGroupsModeThresholdsAndLimitsAlone) {
    CColorGrid grid;
    grid.AddGroup(0, 0, 2, 2, 0);
    grid.SetTestMode(TM_SAMPLE);
    grid.SetPanelThresholds(1, 2);
    grid.SetRawdataMax(9, 1);
    grid.SetSize(4, 4);
    EXPECT_EQ(grid.GroupCount(), 1);
    EXPECT_EQ(grid.GetTestMode(), TM_SAMPLE);
    EXPECT_EQ(grid.GetPanelLower(), 1);
    EXPECT_EQ(grid.GetScreenLimits().RawdataMax, 9);
}

// One row of the ApplyStatus table: two corners, the bits to apply, nodes carrying any skip bit
// are left alone, and the operation.
struct ApplyStatusCase {
    const char* name;
    int y1, x1, y2, x2;
    std::uint32_t bits, skip, op;
    std::vector<std::uint32_t> expected;  // 3 × 3, row-major, start NS_TOUCH with (1,1) NS_MASK
};

class ApplyStatusTable : public ::testing::TestWithParam<ApplyStatusCase> {};

// Each case starts from a 3 × 3 grid of NS_TOUCH with NS_MASK on the centre, so the skip and clear
// cases can show whether the masked node is touched.
TEST_P(ApplyStatusTable, ChangesTheRectangle) {
    const ApplyStatusCase& c = GetParam();
    CColorGrid grid;
    grid.SetSize(3, 3);
    grid.ApplyStatusAt(NS_MASK, 1, 1, OP_ASSIGN);
    grid.ApplyStatus(c.y1, c.x1, c.y2, c.x2, c.bits, c.skip, c.op);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(grid.GetStatus(y, x), c.expected[static_cast<std::size_t>(y * 3 + x)])
                << c.name << " at " << y << "," << x;
}

// One-letter aliases keep the nine-entry expected rows readable.
constexpr std::uint32_t T = NS_TOUCH;
constexpr std::uint32_t M = NS_MASK;
constexpr std::uint32_t K = NS_KEY;

// Corners may come in any order. OP_ASSIGN replaces the whole status, OP_SET ORs bits in and
// OP_CLEAR removes them, while an unknown op changes nothing. A corner outside the grid, such as y
// 3 or −1 or x 3 on a 3 × 3 grid, cancels the whole call rather than clipping it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyStatusTable,
    ::testing::Values(
        ApplyStatusCase{"assign in order", 0, 0, 1, 1, K, 0, OP_ASSIGN, {K, K, T, K, K, T, T, T, T}},
        ApplyStatusCase{"assign reversed", 1, 1, 0, 0, K, 0, OP_ASSIGN, {K, K, T, K, K, T, T, T, T}},
        ApplyStatusCase{"assign mixed corners", 0, 1, 1, 0, K, 0, OP_ASSIGN, {K, K, T, K, K, T, T, T, T}},
        ApplyStatusCase{"skip masked", 0, 0, 2, 2, K, M, OP_ASSIGN, {K, K, K, K, M, K, K, K, K}},
        ApplyStatusCase{"set", 2, 2, 2, 0, NS_LOW, 0, OP_SET, {T, T, T, T, M, T, T | NS_LOW, T | NS_LOW, T | NS_LOW}},
        ApplyStatusCase{"clear", 0, 0, 2, 2, T, 0, OP_CLEAR, {0, 0, 0, 0, M, 0, 0, 0, 0}},
        ApplyStatusCase{"other op", 0, 0, 2, 2, K, 0, 0x12345678u, {T, T, T, T, M, T, T, T, T}},
        ApplyStatusCase{"one corner below", 0, 0, 3, 2, K, 0, OP_ASSIGN, {T, T, T, T, M, T, T, T, T}},
        ApplyStatusCase{"one corner negative", -1, 0, 1, 1, K, 0, OP_ASSIGN, {T, T, T, T, M, T, T, T, T}},
        ApplyStatusCase{"x corner right", 0, 0, 1, 3, K, 0, OP_ASSIGN, {T, T, T, T, M, T, T, T, T}}),
    test::CaseName());

// ApplyStatusAll applies one operation to every node, and ApplyStatusAt to one node. Reading a
// position outside the grid, on either side, returns status 0 rather than failing.
TEST(ColorGridModel, ApplyStatusAllAndAt) {
    CColorGrid grid;
    grid.SetSize(2, 3);
    grid.ApplyStatusAll(NS_SHORT_ANY, OP_SET);
    EXPECT_EQ(grid.GetStatus(1, 2), T | NS_SHORT_ANY);
    grid.ApplyStatusAll(0x70, OP_CLEAR);
    EXPECT_EQ(grid.GetStatus(1, 2), T);
    grid.ApplyStatusAt(NS_KEY, 1, 2, OP_ASSIGN);
    EXPECT_EQ(grid.GetStatus(1, 2), K);
    EXPECT_EQ(grid.GetStatus(0, 2), T);
    EXPECT_EQ(grid.GetStatus(5, 5), 0u);  // outside: status 0
    EXPECT_EQ(grid.GetStatus(-1, 0), 0u);
}

// SetAllValues sets both value and raw, and drops the fail flags while keeping RF_ACTIVE;
// SetAllOffsets clears all flags. After that, a frame of 150 with offset −100 stores raw 150 and
// value 50.
TEST(ColorGridModel, SetAllValuesAndOffsets) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.SetResultFlags(RF_PANEL_FAIL | RF_KEY_FAIL | RF_ACTIVE);
    grid.SetAllValues(123);
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    EXPECT_EQ(grid.GetNode(1, 1).value, 123);
    EXPECT_EQ(grid.GetNode(1, 1).raw, 123);
    grid.SetResultFlags(RF_PANEL_FAIL);
    grid.SetAllOffsets(-100);
    EXPECT_EQ(grid.GetResultFlags(), 0u);
    EXPECT_EQ(grid.GetNode(0, 0).offset, -100);
    grid.EvaluateFrame(Frame(2, 2, 150));
    EXPECT_EQ(grid.GetNode(0, 1).value, 50);
    EXPECT_EQ(grid.GetNode(0, 1).raw, 150);
    EXPECT_EQ(grid.GetRawMatrix()[1][0], 150);
}

// SetAdjacentPercentRegion takes two corners in any order, here y 0 … 2 and x 1 … 3, then a value
// and skip bits; the masked (1, 2) keeps 500. A corner outside the grid cancels the call, as with
// ApplyStatus.
TEST(ColorGridModel, AdjacentLimitOperations) {
    CColorGrid grid;
    grid.SetSize(3, 4);
    grid.SetAllAdjacentPercent(500);
    grid.ApplyStatusAt(NS_MASK, 1, 2, OP_ASSIGN);
    grid.SetAdjacentPercentRegion(2, 3, 0, 1, 900, NS_MASK);  // corners in any order
    const IntMatrix m = grid.GetAdjacentPercentMatrix();
    EXPECT_EQ(m[0][0], 500);
    EXPECT_EQ(m[0][1], 900);
    EXPECT_EQ(m[2][3], 900);
    EXPECT_EQ(m[1][2], 500);  // masked, skipped
    grid.SetAdjacentPercentRegion(0, 0, 3, 0, 1, 0);  // a corner outside: nothing
    EXPECT_EQ(grid.GetAdjacentPercent(0, 0), 500);
    grid.SetAdjacentPercent(3, 0, 7);  // outside: ignored
    grid.SetAdjacentPercent(0, 0, 1050.7);
    EXPECT_EQ(grid.GetAdjacentPercent(0, 0), 1050);
    // A 2 × 5 matrix on a 3 × 4 grid copies only the overlap. Row 2 keeps 500, and a read outside
    // the grid gives 0.
    grid.LoadAdjacentPercent(Frame({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}));  // 2 × 5 on 3 × 4
    EXPECT_EQ(grid.GetAdjacentPercent(1, 3), 9);
    EXPECT_EQ(grid.GetAdjacentPercent(2, 0), 500);
    EXPECT_EQ(grid.GetAdjacentPercent(7, 7), 0);
}

// A sample limit matrix whose extents differ from the grid's is ignored as a whole, so the earlier
// upper limits stay.
TEST(ColorGridModel, SampleLimitSettersNeedTheGridsExtents) {
    CColorGrid grid;
    grid.SetSize(2, 3);
    grid.SetSampleUpper(Frame(2, 3, 10));
    grid.SetSampleLower(Frame(2, 3, 5));
    grid.SetSampleUpper(Frame(3, 2, 99));  // other extents: ignored
    EXPECT_EQ(grid.GetSampleUpper()[1][2], 10);
    EXPECT_EQ(grid.GetSampleLower()[0][0], 5);
}

// Styles 0 … 3 are stored as given, and any other value, negative or large, falls back to 0. Each
// Rawdata setter takes a value and an enable flag, as the stored RawdataRangeEnable 0 and
// RawdataRangeDiscardVarianceEnable 1 show.
TEST(ColorGridModel, DisplayStyleAndSettings) {
    CColorGrid grid;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {255, 0}};
    for (auto [given, stored] : cases) {
        grid.SetDisplayStyle(given);
        EXPECT_EQ(grid.GetDisplayStyle(), stored) << given;
    }
    grid.SetNumberingBase(1);
    EXPECT_EQ(grid.GetNumberingBase(), 1);
    grid.SetNodesHidden(true);
    EXPECT_TRUE(grid.GetNodesHidden());
    grid.SetBanner("横幅", true, 0x00FF00);
    EXPECT_EQ(grid.GetBanner(), (TextLine{true, "横幅", 0x00FF00}));
    grid.SetViewMode(7);
    grid.SetScreenThresholdEnable(1);
    grid.SetRawdataMin(3, 1);
    grid.SetRawdataRange(4, 0);
    grid.SetRawdataVariance(5, 1);
    grid.SetRawdataRangeDiscardVariance(6, 1);
    const ScreenLimits l = grid.GetScreenLimits();
    EXPECT_EQ(l.ViewMode, 7);
    EXPECT_EQ(l.RawdataMin, 3);
    EXPECT_EQ(l.RawdataRangeEnable, 0);
    EXPECT_EQ(l.RawdataVariance, 5);
    EXPECT_EQ(l.RawdataRangeDiscardVariance, 6);
    EXPECT_EQ(l.RawdataRangeDiscardVarianceEnable, 1);
    grid.SetKeyThresholds(11, 22);
    EXPECT_EQ(grid.GetKeyLower(), 11);
    EXPECT_EQ(grid.GetKeyUpper(), 22);
    grid.SetPassCounter(4);
    grid.SetFailCounter(6);
    EXPECT_EQ(grid.GetPassCounter(), 4);
    EXPECT_EQ(grid.GetFailCounter(), 6);
}

// ---- groups -----------------------------------------------------------------------------

TEST(ColorGridGroups, AddGroupIndexRule) {
    // A group is added only when its index equals the current count, so there is one slot at a
    // time and never more than two. Arguments run x, y, width, height and index, and last = first
    // + size − 1: 2 + 20 − 1 = 21 and 3 + 40 − 1 = 42.
    CColorGrid grid;
    grid.AddGroup(0, 0, 1, 1, 1);  // index 1 with no group: nothing
    EXPECT_EQ(grid.GroupCount(), 0);
    grid.AddGroup(2, 3, 20, 40, 0);
    EXPECT_EQ(grid.GroupCount(), 1);
    grid.AddGroup(0, 0, 1, 1, 0);  // index 0 with a group: nothing
    EXPECT_EQ(grid.GroupCount(), 1);
    grid.AddGroup(0, 0, 1, 1, 2);
    EXPECT_EQ(grid.GroupCount(), 1);
    grid.AddGroup(5, 6, 2, 3, 1);
    EXPECT_EQ(grid.GroupCount(), 2);
    grid.AddGroup(0, 0, 1, 1, 2);  // never a third
    EXPECT_EQ(grid.GroupCount(), 2);

    // New groups start disabled and unnamed, with upper 30000 and lower 10000.
    const GridGroup g = *grid.GetGroup(0);
    EXPECT_EQ(g.yFirst, 3);
    EXPECT_EQ(g.xFirst, 2);
    EXPECT_EQ(g.yLast, 42);
    EXPECT_EQ(g.xLast, 21);
    EXPECT_EQ(g.upper, 30000);
    EXPECT_EQ(g.lower, 10000);
    EXPECT_FALSE(g.enabled);
    EXPECT_EQ(g.name, "");
    EXPECT_EQ(g.fillColour, 0xFFFFFFu);
    EXPECT_EQ(g.textColour, 0x0000FFu);
}

// GetGroupRect returns x origin, y origin, x size and y size, and returns false with the outputs
// untouched for a missing index.
TEST(ColorGridGroups, GetGroupRect) {
    CColorGrid grid;
    grid.AddGroup(2, 3, 20, 40, 0);
    int xo = -9, yo = -9, xs = -9, ys = -9;
    EXPECT_TRUE(grid.GetGroupRect(0, xo, yo, xs, ys));
    EXPECT_EQ(xo, 2);
    EXPECT_EQ(yo, 3);
    EXPECT_EQ(xs, 20);
    EXPECT_EQ(ys, 40);
    xo = yo = xs = ys = -9;
    EXPECT_FALSE(grid.GetGroupRect(-1, xo, yo, xs, ys));
    EXPECT_FALSE(grid.GetGroupRect(1, xo, yo, xs, ys));  // at the count: no group
    EXPECT_EQ(xo, -9);
    EXPECT_EQ(ys, -9);
    // Corners stored in reverse: sizes may be negative.
    CColorGrid reversed;
    // Size comes back as last − first + 1, so reversed corners give negative sizes: 0 − 3 + 1 =
    // −2.
    reversed.AddGroup(3, 2, -2, -1, 0);  // yFirst 2, yLast 0, xFirst 3, xLast 0
    EXPECT_TRUE(reversed.GetGroupRect(0, xo, yo, xs, ys));
    EXPECT_EQ(xo, 3);
    EXPECT_EQ(xs, -2);
    EXPECT_EQ(yo, 2);
    EXPECT_EQ(ys, -1);
}

// SetGroupThresholds takes upper, lower and index, and changes only an existing, enabled group.
// The disabled call and the −1 and 1 indices all leave 30000 or 500 in place.
TEST(ColorGridGroups, SetGroupThresholdsOnlyForEnabledGroups) {
    CColorGrid grid;
    grid.SetSize(4, 4);
    grid.AddGroup(0, 0, 2, 2, 0);
    grid.SetGroupThresholds(500, 100, 0);  // not enabled
    EXPECT_EQ(grid.GetGroup(0)->upper, 30000);
    grid.ApplyGroup(0, true);
    grid.SetGroupThresholds(500, 100, 0);
    EXPECT_EQ(grid.GetGroup(0)->upper, 500);
    EXPECT_EQ(grid.GetGroup(0)->lower, 100);
    grid.SetGroupThresholds(1, 1, -1);
    grid.SetGroupThresholds(1, 1, 1);
    EXPECT_EQ(grid.GetGroup(0)->upper, 500);
    EXPECT_FALSE(grid.GetGroup(1).has_value());
}

// Group 1 spans x 3 … 4 and y 2 … 3, and enabling it writes 1 into those nodes only, while
// disabled group 0 writes nothing. Out-of-range indices are ignored, and ClearGroups also resets
// every node's group to 0.
TEST(ColorGridGroups, ApplyGroupSetsTheIndexInItsRectangle) {
    CColorGrid grid;
    grid.SetSize(4, 5);
    grid.AddGroup(1, 1, 2, 2, 0);
    grid.AddGroup(3, 2, 2, 2, 1);  // x 3..4, y 2..3
    grid.ApplyGroup(1, true);
    EXPECT_TRUE(grid.GetGroup(1)->enabled);
    EXPECT_FALSE(grid.GetGroup(0)->enabled);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(grid.GetNode(y, x).group, (y >= 2 && x >= 3) ? 1 : 0) << y << "," << x;
    grid.ApplyGroup(-1, true);
    grid.ApplyGroup(2, true);
    grid.ClearGroups();
    EXPECT_EQ(grid.GroupCount(), 0);
    EXPECT_EQ(grid.GetNode(3, 4).group, 0);
}

// The reversed group's in-grid part, x 0 … 2 and y 0 … 2, is visited with x 3 dropped. The visit
// goes by rectangle, not by each node's group field, so (0, 0) is visited though it holds 1.
TEST(ColorGridGroups, ReversedAndOutsideRectanglesCoverTheirPartInsideTheGrid) {
    CColorGrid grid;
    grid.SetSize(3, 3);
    grid.AddGroup(3, 2, -2, -1, 0);  // yFirst 2, yLast 0; xFirst 3 (outside the grid), xLast 0
    grid.AddGroup(0, 0, 1, 1, 1);
    grid.ApplyGroup(1, true);       // group = 1 on (0, 0)
    auto guard = grid.Lock();
    const GridData& d = grid.Data(guard);
    std::vector<std::pair<int, int>> visited;
    d.ForEachNodeInGroup(0, [&](int y, int x) { visited.emplace_back(y, x); });
    EXPECT_EQ(visited.size(), 9u);  // y 0..2 × x 0..2 (x 3 lies outside)
    EXPECT_EQ(visited.front(), std::make_pair(0, 0));
    EXPECT_EQ(visited.back(), std::make_pair(2, 2));
    EXPECT_EQ(d.Node(0, 0).group, 1);
}

// One label is chosen by precedence: MASK over everything, then ZERO, then FAIL over PASS, OPEN
// over SHORT and HIGH over LOW. A KEY prefix marks key nodes, and a plain touch node gets an empty
// label.
TEST(StatusLabel, Table) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {NS_TOUCH, ""},
        {NS_KEY | NS_LOW, "KEYLOW"},
        {NS_TOUCH | NS_LOW | NS_HIGH, "HIGH"},
        {NS_KEY | NS_MASK, "MASK"},
        {NS_MASK | NS_HIGH | NS_FAIL, "MASK"},
        {NS_TOUCH | NS_ZERO, "ZERO"},
        {NS_KEY | NS_ZERO, "ZERO"},
        {NS_SHORT_G, "SHORT"},
        {NS_SHORT_S | NS_OPEN, "OPEN"},
        {NS_KEY | NS_SHORT_V | NS_PASS, "KEYSHORTPASS"},
        {NS_PASS | NS_FAIL, "FAIL"},
    };
    for (auto [status, label] : cases) EXPECT_EQ(StatusLabel(status), label) << std::hex << status;
}

}  // namespace
}  // namespace zx::grid
