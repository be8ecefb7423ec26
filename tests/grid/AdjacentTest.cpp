// The adjacent-node test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "GridTestUtil.h"
#include "grid/NodeTests.h"

namespace zx::grid {
namespace {

using test::Arm;
using test::Frame;
using Cell = std::pair<int, int>;

std::set<Cell> Neighbours(int y, int x, const GroupLines& panel) {
    std::array<std::array<int, 2>, 4> out{};
    const int n = ChooseNeighbours(y, x, panel, out);
    std::set<Cell> s;
    for (int i = 0; i < n; ++i)
        s.insert({out[static_cast<std::size_t>(i)][0], out[static_cast<std::size_t>(i)][1]});
    return s;
}

struct NeighbourCase {
    const char* name;
    int y, x;
    std::set<Cell> expected;
};

// Panel lines y 2 … 5, x 1 … 4.
class NeighbourTable : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighbourTable, ChoosesByPosition) {
    const NeighbourCase& c = GetParam();
    const GroupLines panel{2, 5, 1, 4};
    EXPECT_EQ(Neighbours(c.y, c.x, panel), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, NeighbourTable,
    ::testing::Values(NeighbourCase{"top left corner", 2, 1, {{3, 1}, {2, 2}}},
                      NeighbourCase{"top right corner", 2, 4, {{2, 3}, {3, 4}}},
                      NeighbourCase{"top edge", 2, 2, {{2, 1}, {3, 2}, {2, 3}}},
                      NeighbourCase{"bottom left corner", 5, 1, {{4, 1}, {5, 2}}},
                      NeighbourCase{"bottom right corner", 5, 4, {{4, 4}, {5, 3}}},
                      NeighbourCase{"bottom edge", 5, 3, {{4, 3}, {5, 2}, {5, 4}}},
                      NeighbourCase{"left edge", 3, 1, {{2, 1}, {4, 1}, {3, 2}}},
                      NeighbourCase{"right edge", 4, 4, {{3, 4}, {4, 3}, {5, 4}}},
                      NeighbourCase{"inner", 3, 2, {{2, 2}, {3, 1}, {4, 2}, {3, 3}}},
                      NeighbourCase{"outside the panel", 0, 0, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}}),
    test::CaseName());

TEST(Neighbours, ClosedFormAgreesWithTheTable) {
    // Every position around a range of panels, including one-line and one-node panels.
    const GroupLines panels[] = {{2, 5, 1, 4}, {0, 0, 0, 3},   {1, 4, 2, 2},
                                 {3, 3, 3, 3}, {0, 51, 0, 31}, {4, 1, 1, 0}};
    for (const GroupLines& panel : panels)
        for (int y = -1; y <= 53; ++y)
            for (int x = -1; x <= 33; ++x) {
                std::set<Cell> fromMask;
                const unsigned mask = NeighbourMask(y, x, panel);
                if (mask & kNeighbourUp) fromMask.insert({y - 1, x});
                if (mask & kNeighbourLeft) fromMask.insert({y, x - 1});
                if (mask & kNeighbourDown) fromMask.insert({y + 1, x});
                if (mask & kNeighbourRight) fromMask.insert({y, x + 1});
                ASSERT_EQ(fromMask, Neighbours(y, x, panel)) << y << "," << x;
            }
}

TEST(AdjacentLimits, DoublePrecisionTruncated) {
    EXPECT_EQ(ComputeAdjacentLimits(200, 1000).hi, 220);
    EXPECT_EQ(ComputeAdjacentLimits(200, 1000).lo, 180);
    EXPECT_EQ(ComputeAdjacentLimits(179, 1000).hi, 196);
    EXPECT_EQ(ComputeAdjacentLimits(179, 1000).lo, 161);
    EXPECT_EQ(ComputeAdjacentLimits(1000, 1050.7).hi, 1105);  // p used as 1050
    EXPECT_EQ(ComputeAdjacentLimits(1000, 1050.7).lo, 895);
    EXPECT_EQ(ComputeAdjacentLimits(100, 0).hi, 100);
}

// A grid of h × w panel nodes, all 200, panel group over the whole grid, enabled, 10 %.
class AdjacentGrid : public ::testing::Test {
  protected:
    void Build(int h, int w) {
        grid.SetSize(h, w);
        grid.AddGroup(0, 0, w, h, 0);
        grid.ApplyGroup(0, true);
        grid.SetAllAdjacentPercent(1000);
        grid.SetTestMode(TM_ADJACENT);
        Arm(grid);
        AssignMatrix(frame, Frame(h, w, 200));
    }
    std::uint32_t Marks(int y, int x) const { return grid.GetStatus(y, x) & (NS_LOW | NS_HIGH); }
    CColorGrid grid;
    IntMatrix frame;
};

TEST_F(AdjacentGrid, NeighbourAtTheHighLimitPassesOneAboveFails) {
    Build(3, 3);
    frame[1][2] = 220;  // right neighbour of the inner node (1, 1)
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(1, 1), 0u);
    frame[1][2] = 221;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(1, 1), NS_HIGH);
    EXPECT_TRUE(grid.GetResultFlags() & RF_PANEL_FAIL);
}

TEST_F(AdjacentGrid, LowNeighbourMarksBothSides) {
    Build(1, 2);
    frame[0][1] = 179;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(0, 0), NS_LOW);   // 179 < lo 180 of the 200 node
    EXPECT_EQ(Marks(0, 1), NS_HIGH);  // 200 > hi 196 of the 179 node
    EXPECT_EQ(grid.GetNode(0, 0).failCauses, FC_ADJACENT);
    EXPECT_EQ(grid.GetNode(0, 1).failCauses, FC_ADJACENT);
}

TEST_F(AdjacentGrid, FarTooLowNodeIsMarkedHighAndItsNeighboursLow) {
    Build(5, 5);
    frame[2][2] = 20;
    grid.EvaluateFrame(frame);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint32_t expected = 0;
            if (y == 2 && x == 2) expected = NS_HIGH;
            if (std::abs(y - 2) + std::abs(x - 2) == 1) expected = NS_LOW;
            EXPECT_EQ(Marks(y, x), expected) << y << "," << x;
        }
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");
}

TEST_F(AdjacentGrid, ComparesWithTheReadingsOfTheSameFrame) {
    // The first frame is uniform; in the second the lower-right neighbours change. A node must
    // be judged against those new readings, not the previous frame's.
    Build(2, 2);
    grid.EvaluateFrame(frame);
    IntMatrix second = Frame({{200, 300}, {300, 300}});
    grid.EvaluateFrame(second);
    EXPECT_EQ(Marks(0, 0), NS_HIGH);
    // And back: a uniform frame after a bad one is clean everywhere.
    grid.EvaluateFrame(Frame(2, 2, 300));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(Marks(y, x), 0u) << y << "," << x;
}

TEST_F(AdjacentGrid, NodesOutsideASmallerFrameCountWithTheirOldReadings) {
    Build(2, 2);
    grid.EvaluateFrame(Frame({{200, 200}, {200, 300}}));
    grid.EvaluateFrame(Frame({{200}}));  // only (0, 0) is judged; its neighbours keep 200
    EXPECT_EQ(Marks(0, 0), 0u);
    EXPECT_EQ(Marks(1, 1), NS_LOW);      // not judged again: its mark of the frame before stays
    grid.EvaluateFrame(Frame({{180}}));  // neighbours at 200 > hi 198 of the 180 node
    EXPECT_EQ(Marks(0, 0), NS_HIGH);
}

TEST_F(AdjacentGrid, CornerComparesTwoNeighboursEdgeThree) {
    Build(3, 3);
    // Node (0, 0) is the top-left corner: neighbours (1, 0) and (0, 1) only; (1, 1) is not one.
    frame[1][1] = 1000;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(0, 0), 0u);
    EXPECT_EQ(Marks(0, 1), NS_HIGH);  // top edge: (0,0), (1,1), (0,2)
    EXPECT_EQ(Marks(1, 0), NS_HIGH);
    EXPECT_EQ(Marks(2, 2), 0u);  // bottom-right corner: (1,2), (2,1)
}

TEST_F(AdjacentGrid, KeyAndMaskedNeighboursAreIgnoredKeyNodesNeverCompared) {
    Build(1, 3);
    grid.ApplyStatusAt(NS_KEY, 0, 1, OP_ASSIGN);
    frame[0][1] = 5000;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(0, 0), 0u);
    EXPECT_EQ(Marks(0, 2), 0u);
    EXPECT_EQ(Marks(0, 1), 0u);  // a key node is never compared (no key thresholds in this mode)
    grid.ApplyStatusAt(NS_MASK, 0, 1, OP_ASSIGN);
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(0, 0), 0u);
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
}

TEST_F(AdjacentGrid, ZeroNeighbourStillCountsZeroNodeIsNotJudged) {
    Build(1, 2);
    frame[0][1] = 0;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(0, 0), NS_LOW);  // its neighbour's NS_ZERO does not matter
    EXPECT_EQ(grid.GetStatus(0, 1), NS_TOUCH | NS_ZERO);
}

TEST_F(AdjacentGrid, DisabledPanelGroupDoesNothing) {
    Build(1, 2);
    frame[0][1] = 10;
    grid.ApplyGroup(0, false);
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(0, 0), 0u);
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
}

// A panel whose touch area is the whole matrix has no group: the whole grid is the panel, with
// its corners and edges at the grid's own. Before, such a panel was never compared: a node at
// 10000 among neighbours at 30000 passed with the test switched on.
TEST_F(AdjacentGrid, GridWithoutGroupsIsJudgedAsThePanel) {
    grid.SetSize(52, 32);
    grid.SetAllAdjacentPercent(1000);
    grid.SetTestMode(TM_ADJACENT);
    Arm(grid);
    IntMatrix f = Frame(52, 32, 30000);
    f[20][10] = 10000;
    grid.EvaluateFrame(f);
    EXPECT_EQ(Marks(20, 10), NS_HIGH);
    EXPECT_EQ(Marks(19, 10), NS_LOW);
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");

    // The example limits on a corner, which has two neighbours: 220 passes, 221 fails.
    f = Frame(52, 32, 200);
    f[0][1] = 220;
    grid.EvaluateFrame(f);
    EXPECT_EQ(Marks(0, 0), 0u);
    f[0][1] = 221;
    grid.EvaluateFrame(f);
    EXPECT_EQ(Marks(0, 0), NS_HIGH);
    EXPECT_EQ(Marks(51, 31), 0u);
}

TEST_F(AdjacentGrid, PanelRectangleSmallerThanTheMatrixSkipsOutsideNeighbours) {
    // 3 × 3 grid, panel group over the lower-right 2 × 2 (lines 1 … 2). Node (0, 0) lies outside
    // the panel: it is an "other" node and its up/left neighbours lie outside the matrix.
    grid.SetSize(3, 3);
    grid.AddGroup(1, 1, 2, 2, 0);
    grid.ApplyGroup(0, true);
    grid.SetAllAdjacentPercent(1000);
    grid.SetTestMode(TM_ADJACENT);
    Arm(grid);
    IntMatrix f = Frame(3, 3, 200);
    f[1][0] = 100;
    grid.EvaluateFrame(f);
    EXPECT_EQ(Marks(0, 0), NS_LOW);
    // Node (2, 2), bottom-right corner: (1, 2) and (2, 1) — the lines match, nothing outside.
    EXPECT_EQ(Marks(2, 2), 0u);
}

TEST_F(AdjacentGrid, PanelTouchingTheMatrixEdgeSkipsNeighboursBeyond) {
    // Panel group lines 0 … 9 on a 2 × 2 grid: the last lines never match, so nodes of the
    // last row and column are "edge" / "other" nodes whose +1 neighbours lie outside.
    grid.SetSize(2, 2);
    grid.AddGroup(0, 0, 10, 10, 0);
    grid.ApplyGroup(0, true);
    grid.SetAllAdjacentPercent(1000);
    grid.SetTestMode(TM_ADJACENT);
    Arm(grid);
    grid.EvaluateFrame(Frame(2, 2, 200));
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
}

TEST_F(AdjacentGrid, ReversedPanelCornersUseMinimumAndMaximum) {
    grid.SetSize(3, 3);
    grid.AddGroup(2, 2, -2, -2, 0);  // corners (2, 2) and (0, 0)
    grid.ApplyGroup(0, true);
    grid.SetAllAdjacentPercent(1000);
    grid.SetTestMode(TM_ADJACENT);
    Arm(grid);
    IntMatrix f = Frame(3, 3, 200);
    f[1][1] = 1000;
    grid.EvaluateFrame(f);
    EXPECT_EQ(Marks(0, 0), 0u);  // top-left corner: (1,0), (0,1) only
    EXPECT_EQ(Marks(0, 1), NS_HIGH);
}

TEST_F(AdjacentGrid, CombinesWithThresholdByAnd) {
    Build(1, 2);
    grid.SetTestMode(TM_ADJACENT | TM_THRESHOLD);
    grid.SetPanelThresholds(100, 300);
    frame[0][1] = 150;  // inside the thresholds, but 25 % below its neighbour
    grid.EvaluateFrame(frame);
    EXPECT_EQ(Marks(0, 0), NS_LOW);
    EXPECT_EQ(Marks(0, 1), NS_HIGH);
}

}  // namespace
}  // namespace zx::grid
