// The layout arithmetic.
#include <gtest/gtest.h>

#include "GridTestUtil.h"
#include "grid/GridLayout.h"

namespace zx::grid {
namespace {

TEST(Layout, WholeNumberCells) {
    // 10 Y lines across, 5 X lines down in 110 × 60: margins 10 and 10, cells 10 × 10.
    CColorGrid grid;
    grid.LayOut({0, 0, 110, 60});
    grid.SetSize(10, 5);  // SetSize lays out with the last client rectangle
    auto guard = grid.Lock();
    const GridData& d = grid.Data(guard);
    EXPECT_EQ(d.yAxis[0].header, (GridRect{10, 1, 18, 8}));
    EXPECT_EQ(d.yAxis[3].header, (GridRect{40, 1, 48, 8}));
    EXPECT_EQ(d.xAxis[0].header, (GridRect{2, 10, 8, 20}));
    EXPECT_EQ(d.xAxis[4].header, (GridRect{2, 50, 8, 60}));
    EXPECT_EQ(d.Node(0, 0).cell, (GridRect{10, 10, 21, 21}));
    EXPECT_EQ(d.Node(9, 4).cell, (GridRect{100, 50, 111, 61}));  // neighbours overlap by a pixel
    EXPECT_EQ(d.client, (GridRect{0, 0, 110, 60}));
}

TEST(Layout, FractionalCellsTruncate) {
    // 3 Y, 2 X in 101 × 50: L′ = (int)25.25 = 25, T′ = (int)16.67 = 16, cw = 76 / 3, ch = 17.
    CColorGrid grid;
    grid.SetSize(3, 2);
    grid.LayOut({0, 0, 101, 50});
    auto guard = grid.Lock();
    const GridData& d = grid.Data(guard);
    EXPECT_EQ(d.yAxis[1].header, (GridRect{50, 1, 73, 15}));
    EXPECT_EQ(d.xAxis[1].header, (GridRect{2, 33, 23, 50}));
    EXPECT_EQ(d.Node(1, 0).cell, (GridRect{50, 16, 76, 34}));
    EXPECT_EQ(d.Node(2, 1).cell, (GridRect{75, 33, 101, 51}));
}

TEST(Layout, InvisibleEntryTakesThePositionOfTheNextVisibleOne) {
    CColorGrid grid;
    grid.SetSize(3, 1);
    GridData d = [&] {
        auto guard = grid.Lock();
        return grid.Data(guard);
    }();
    d.yAxis[1].visible = false;  // two visible Y entries: 100 wide → L′ 33, cw (100 − 33) / 2
    LayOutGrid(d, {0, 0, 100, 20});
    EXPECT_EQ(d.yAxis[0].header.left, 33);
    EXPECT_EQ(d.yAxis[1].header.left, 66);  // 33 + 33.5 = 66.5
    EXPECT_EQ(d.yAxis[2].header.left, 66);
    EXPECT_EQ(d.Node(1, 0).cell, d.Node(2, 0).cell);
}

TEST(Layout, NoVisibleEntryGivesEmptyRectangles) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.LayOut({0, 0, 100, 100});
    GridData d = [&] {
        auto guard = grid.Lock();
        return grid.Data(guard);
    }();
    for (AxisEntry& e : d.xAxis) e.visible = false;
    LayOutGrid(d, {0, 0, 100, 100});
    EXPECT_EQ(d.Node(1, 1).cell, GridRect{});
    EXPECT_EQ(d.yAxis[0].header, GridRect{});
}

TEST(Layout, ClientWithOffsetOrigin) {
    CColorGrid grid;
    grid.SetSize(1, 1);
    grid.LayOut({10, 20, 110, 120});  // W = H = 100: margins of 50 from the client's edges
    auto guard = grid.Lock();
    const GridData& d = grid.Data(guard);
    // The margins count from the client's left and top (the window keeps a column beside the
    // grid for the statistic boxes); R and B bound the cells.
    EXPECT_EQ(d.Node(0, 0).cell, (GridRect{60, 70, 111, 121}));
    EXPECT_EQ(d.yAxis[0].header, (GridRect{60, 21, 108, 68}));
    EXPECT_EQ(d.xAxis[0].header, (GridRect{12, 70, 58, 120}));
}

}  // namespace
}  // namespace zx::grid
