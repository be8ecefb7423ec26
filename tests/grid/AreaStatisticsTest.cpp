// Statistics over a group (GetAreaStats / GetAreaStatsEx).
#include <gtest/gtest.h>

#include "GridTestUtil.h"
#include "grid/AreaStatistics.h"

namespace zx::grid {
namespace {

using test::Frame;

// Four nodes and no groups, so group 0 takes every node: the sum 803 over 4 truncates to an
// average of 200, and GetAreaStats must agree with GetAreaStatsEx on max, min and average.
TEST(AreaStats, FourNodeFigures) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.EvaluateFrame(Frame({{200, 200}, {200, 203}}));
    std::int32_t max = 0, min = 0, avg = 0, spread = 0;
    grid.GetAreaStatsEx(max, min, avg, spread, 0);
    EXPECT_EQ(max, 203);
    EXPECT_EQ(min, 200);
    EXPECT_EQ(avg, 200);     // 803 / 4 truncated
    EXPECT_EQ(spread, 258);  // (int)sqrt(200 × 1000 / 3)
    std::int32_t max2 = 0, min2 = 0, avg2 = 0;
    grid.GetAreaStats(max2, min2, avg2, 0);
    EXPECT_EQ(max2, 203);
    EXPECT_EQ(min2, 200);
    EXPECT_EQ(avg2, 200);
}

// SpreadFigure takes an average and a count, and gives 0 for a single value or a non-positive
// average. Worked case: 200 × 1000 / (4 − 1) = 66666, whose square root 258.2 truncates to 258.
TEST(AreaStats, SpreadFigure) {
    EXPECT_EQ(SpreadFigure(200, 4), 258);
    EXPECT_EQ(SpreadFigure(200, 1), 0);  // one value
    EXPECT_EQ(SpreadFigure(0, 10), 0);
    EXPECT_EQ(SpreadFigure(-5, 10), 0);  // negative average
    EXPECT_EQ(SpreadFigure(27000, 1664), 127);  // sqrt(27000000 / 1663) = 127.42
}

// Group 0 covers y 1 … 2 and x 1 … 2, and the mask on (2, 2) drops the 900. Only the NS_MASK bit
// excludes a node, so (1, 1) still counts. Groups past the count and negative indices give all −1.
TEST(AreaStats, GroupRectangleAndMaskedNodes) {
    CColorGrid grid;
    grid.SetSize(3, 3);
    grid.AddGroup(1, 1, 2, 2, 0);  // y 1..2, x 1..2
    grid.AddGroup(0, 0, 1, 1, 1);
    grid.ApplyStatusAt(NS_MASK, 2, 2, OP_ASSIGN);
    grid.ApplyStatusAt(NS_KEY | NS_ZERO | NS_HIGH, 1, 1, OP_ASSIGN);  // counts, whatever its bits
    grid.EvaluateFrame(Frame({{1, 2, 3}, {4, 50, 6}, {7, 8, 900}}));
    EXPECT_EQ(grid.GetAreaStatistics(0), (AreaStats{50, 6, 21, 102}));  // 50, 6, 8: avg 64 / 3 = 21, sqrt(21000 / 2)
    EXPECT_EQ(grid.GetAreaStatistics(1), (AreaStats{1, 1, 1, 0}));
    EXPECT_EQ(grid.GetAreaStatistics(2), (AreaStats{-1, -1, -1, -1}));  // no such group
    EXPECT_EQ(grid.GetAreaStatistics(-1), (AreaStats{-1, -1, -1, -1}));
}

// With no groups, all five unmasked nodes count, and the masked 1000 never becomes the maximum.
TEST(AreaStats, WithoutGroupsEveryShownNodeCounts) {
    CColorGrid grid;
    grid.SetSize(2, 3);
    grid.ApplyStatusAt(NS_MASK, 0, 0, OP_ASSIGN);
    grid.EvaluateFrame(Frame({{1000, 10, 20}, {30, 40, 50}}));
    EXPECT_EQ(grid.GetAreaStatistics(0), (AreaStats{50, 10, 30, 86}));  // avg 150 / 5, sqrt(30000 / 4) = 86.6
}

// A never-sized grid and a group whose only row is masked both have no nodes to count, so both
// give −1 in every field.
TEST(AreaStats, EmptyOrFullyMaskedGroupGivesMinusOne) {
    CColorGrid grid;
    EXPECT_EQ(grid.GetAreaStatistics(0), (AreaStats{-1, -1, -1, -1}));
    grid.SetSize(2, 2);
    grid.AddGroup(0, 0, 2, 1, 0);
    grid.ApplyStatus(0, 0, 0, 1, NS_MASK, 0, OP_ASSIGN);
    EXPECT_EQ(grid.GetAreaStatistics(0), (AreaStats{-1, -1, -1, -1}));
}

}  // namespace
}  // namespace zx::grid
