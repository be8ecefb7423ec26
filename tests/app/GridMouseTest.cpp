// The operator's mouse on the real grid widget: groups drawn and redrawn by dragging, a drag that
// ends off the nodes, the Ctrl selection and the right button, double-clicks that change a
// node's kind, and the messages the widget sends for each.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "../CaseNames.h"
#include "app/gridview/CColorGridWidget.h"
#include "grid/ColorGrid.h"

namespace zx {
namespace {

using namespace grid;

// A 10 × 8 grid (Y lines across, X lines down) shown in a widget of 440 × 360 pixels.
class GridMouseTest : public testing::Test {
  protected:
    void SetUp() override {
        grid.SetSize(10, 8);
        widget.resize(440, 360);
        widget.SetGrid(&grid);
    }

    // Returns the pixel centre of node (y, x)'s cell, with x taken from the cell's left and right
    // edges and y from its top and bottom. Integer division rounds down here, so a cell from left
    // 40 to right 81 gives x = 60.
    QPoint At(int y, int x) const {
        const GridRect c = grid.GetNode(y, x).cell;
        return {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    }
    // A point in the header column, on no node.
    static QPoint OffTheNodes() { return {3, 3}; }

    void Press(const QPoint& at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(&widget, Qt::LeftButton, modifiers, at);
    }
    // QTest's moves carry no modifiers: the move is sent as the window system sends it.
    void Move(const QPoint& at, Qt::MouseButtons buttons = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = {}) {
        // Built by hand so the modifiers reach the widget. The event's own button is NoButton, as
        // for any move, while `buttons` carries the buttons held during the move.
        QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, buttons, modifiers);
        // sendEvent delivers the event at once, so a check on the grid right after Move sees the
        // move's effect.
        QApplication::sendEvent(&widget, &move);
    }
    void Release(const QPoint& at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseRelease(&widget, Qt::LeftButton, modifiers, at);
    }
    // A drag is one press, a single move to the end point and a release there. The same modifiers
    // go on all three events, so a Ctrl drag stays Ctrl throughout.
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {}) {
        Press(from, modifiers);
        Move(to, Qt::LeftButton, modifiers);
        Release(to, modifiers);
    }
    // Sends only the double-click event and then a release, with no press before them, so each
    // call reaches the widget's double-click handling on its own.
    void DoubleClick(const QPoint& at, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent click(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(&widget, &click);
        Release(at, modifiers);
    }
    // An index that names no group reads as a default GridGroup instead of failing.
    GridGroup Group(int index) const { return grid.GetGroup(index).value_or(GridGroup{}); }
    // The tests read this as one more than the group's index, with 0 for a node in no group.
    int ColourGroupOf(int y, int x) const { return grid.GetNode(y, x).group; }

    CColorGrid grid;
    CColorGridWidget widget;
    // Members are built in declaration order, so the widget exists before the spies connect to it.
    // gtest builds a new fixture for each test, so each spy counts only that test's signals.
    QSignalSpy selects{&widget, &CColorGridWidget::gridSelect};
    QSignalSpy nodes{&widget, &CColorGridWidget::gridNode};
    QSignalSpy marks{&widget, &CColorGridWidget::gridMark};
    QSignalSpy menus{&widget, &CColorGridWidget::gridMenu};
};

// Reads the first two arguments of the latest emission, so the spy must have recorded at least one
// signal.
std::pair<int, int> LastSelect(const QSignalSpy& spy) {
    return {spy.last().at(0).toInt(), spy.last().at(1).toInt()};
}

// Traced here: the press at (1, 2) opens the drawing, moves stretch it, and the release at (4, 6)
// fixes the rectangle, clears its name and emits gridSelect once.
TEST_F(GridMouseTest, NewPanelGroupIsDrawnFromCornerToCorner) {
    grid.BeginNewGroup(true);
    ASSERT_EQ(grid.GroupCount(), 1);
    EXPECT_EQ(Group(0).name, "GroupName");
    EXPECT_FALSE(Group(0).enabled);  // nothing drawn before the button goes down

    Press(At(1, 2));
    Move(At(3, 4));
    EXPECT_EQ(Group(0).yLast, 3);  // the group follows the mouse while the button is held
    Move(At(4, 6));
    Release(At(4, 6));

    ASSERT_EQ(selects.count(), 1);
    EXPECT_EQ(LastSelect(selects), std::make_pair(1, 1));
    const GridGroup g = Group(0);
    EXPECT_TRUE(g.enabled);
    EXPECT_EQ(g.name, "");
    // The nodes inside the rectangle take group 1. Row 0 and column 7, just outside it, stay in
    // group 0.
    EXPECT_EQ(std::tie(g.yFirst, g.xFirst, g.yLast, g.xLast), std::make_tuple(1, 2, 4, 6));
    EXPECT_EQ(ColourGroupOf(1, 2), 1);
    EXPECT_EQ(ColourGroupOf(4, 6), 1);
    EXPECT_EQ(ColourGroupOf(0, 2), 0);
    EXPECT_EQ(ColourGroupOf(4, 7), 0);
    EXPECT_FALSE(grid.GetMouseState().newGroupPending);
}

// The second group is drawn the same way as the first and gets its own gridSelect arguments.
TEST_F(GridMouseTest, KeyGroupIsTheSecondGroup) {
    grid.BeginNewGroup(true);
    Drag(At(0, 0), At(5, 4));
    grid.BeginNewGroup(true);
    Drag(At(7, 6), At(9, 7));

    ASSERT_EQ(selects.count(), 2);
    EXPECT_EQ(LastSelect(selects), std::make_pair(1, 2));
    ASSERT_EQ(grid.GroupCount(), 2);
    EXPECT_EQ(ColourGroupOf(8, 7), 2);
    EXPECT_EQ(ColourGroupOf(2, 2), 1);
    // Never a third group.
    grid.BeginNewGroup(true);
    EXPECT_EQ(grid.GroupCount(), 2);
    EXPECT_FALSE(grid.GetMouseState().newGroupPending);
}

TEST_F(GridMouseTest, RedrawnPanelGroupTakesItsNewRectangle) {
    grid.BeginNewGroup(true);
    Drag(At(0, 0), At(5, 4));
    // Starting a redraw disables the group and takes its nodes out of it before anything new is
    // drawn.
    grid.BeginGroupEdit(0);
    EXPECT_FALSE(Group(0).enabled);
    EXPECT_EQ(ColourGroupOf(2, 2), 0);  // the old rectangle's nodes left the group

    Drag(At(6, 5), At(8, 7));
    EXPECT_EQ(LastSelect(selects), std::make_pair(2, 1));
    const GridGroup g = Group(0);
    EXPECT_TRUE(g.enabled);
    EXPECT_EQ(std::tie(g.yFirst, g.xFirst, g.yLast, g.xLast), std::make_tuple(6, 5, 8, 7));
    EXPECT_EQ(ColourGroupOf(7, 6), 1);
    EXPECT_EQ(ColourGroupOf(2, 2), 0);
    EXPECT_FALSE(grid.GetMouseState().groupEditing);

    grid.BeginGroupEdit(2);  // names no group: ignored
    EXPECT_FALSE(grid.GetMouseState().groupEditing);
    EXPECT_EQ(grid.GetMouseState().editIndex, -1);
}

TEST_F(GridMouseTest, CornersAreKeptAsDrawn) {
    grid.BeginNewGroup(true);
    // Dragging from (2, 3) back to (0, 0) gives sizes of last minus first plus one: x is 0 − 3 + 1
    // = −2 and y is 0 − 2 + 1 = −1.
    Drag(At(2, 3), At(0, 0));
    int xOrigin = 0, yOrigin = 0, xSize = 0, ySize = 0;
    ASSERT_TRUE(grid.GetGroupRect(0, xOrigin, yOrigin, xSize, ySize));
    EXPECT_EQ(std::tie(xOrigin, xSize, yOrigin, ySize), std::make_tuple(3, -2, 2, -1));
    EXPECT_EQ(ColourGroupOf(1, 1), 1);  // the grid's own users order the corners
}

TEST_F(GridMouseTest, ReleaseOffTheNodesEndsTheDrawingUncompleted) {
    grid.BeginNewGroup(true);
    Press(At(1, 1));
    Move(At(3, 3));
    // Releasing on no node abandons the drawing. The group keeps the yLast of 3 from the last
    // move, but no node joins it.
    Release(OffTheNodes());
    EXPECT_EQ(LastSelect(selects), std::make_pair(0, -1));
    EXPECT_FALSE(grid.GetMouseState().newGroupPending);
    EXPECT_EQ(ColourGroupOf(2, 2), 0);

    // A later drag draws nothing more.
    Drag(At(5, 5), At(6, 6));
    EXPECT_EQ(LastSelect(selects), std::make_pair(0, -1));
    EXPECT_EQ(Group(0).yLast, 3);

    // The same for a redraw.
    grid.BeginGroupEdit(0);
    Press(At(4, 4));
    Release(OffTheNodes());
    EXPECT_EQ(LastSelect(selects), std::make_pair(0, -1));
    EXPECT_FALSE(grid.GetMouseState().groupEditing);
}

TEST_F(GridMouseTest, CtrlDragSelectsUntilTheRightButtonHidesIt) {
    // Ctrl on the press and on each move makes the drag a selection. No group is created and
    // gridSelect carries (0, −1).
    Press(At(1, 2), Qt::ControlModifier);
    Move(At(2, 3), Qt::LeftButton, Qt::ControlModifier);
    Move(At(3, 5), Qt::LeftButton, Qt::ControlModifier);
    Release(At(3, 5), Qt::ControlModifier);
    EXPECT_EQ(LastSelect(selects), std::make_pair(0, -1));
    NodeIndex start, end;
    ASSERT_TRUE(grid.GetSelection(start, end));
    EXPECT_EQ(start, (NodeIndex{1, 2}));
    EXPECT_EQ(end, (NodeIndex{3, 5}));
    EXPECT_EQ(grid.GroupCount(), 0);

    // A plain drag leaves the selection alone.
    Drag(At(6, 6), At(7, 7));
    ASSERT_TRUE(grid.GetSelection(start, end));
    EXPECT_EQ(end, (NodeIndex{3, 5}));

    // The right press clears the selection before its release, and gridMenu is emitted only once
    // the button is released.
    QTest::mousePress(&widget, Qt::RightButton, {}, At(5, 5));
    EXPECT_FALSE(grid.GetSelection(start, end));
    QTest::mouseRelease(&widget, Qt::RightButton, {}, At(5, 5));
    EXPECT_EQ(menus.count(), 1);
}

TEST_F(GridMouseTest, MarkRegionSelectsWithoutCtrlAndEndsWithTheDrag) {
    // In mark-region mode a plain drag selects, and mark mode ends with that drag. The selection
    // itself stays until EndMarkRegion.
    grid.BeginMarkRegion();
    Drag(At(2, 2), At(4, 3));
    NodeIndex start, end;
    ASSERT_TRUE(grid.GetSelection(start, end));
    EXPECT_EQ(start, (NodeIndex{2, 2}));
    EXPECT_EQ(end, (NodeIndex{4, 3}));
    EXPECT_FALSE(grid.GetMouseState().markMode);
    grid.EndMarkRegion();
    EXPECT_FALSE(grid.GetSelection(start, end));
}

TEST_F(GridMouseTest, DoubleClickNamesTheNodeAndItsGroup) {
    grid.BeginNewGroup(true);
    Drag(At(0, 0), At(5, 4));
    // The first argument of gridNode is the group index, 0 here, and −1 for the node at (8, 6)
    // that is outside every group. A double-click off the nodes emits nothing.
    DoubleClick(At(3, 2));
    DoubleClick(At(8, 6));
    ASSERT_EQ(nodes.count(), 2);
    EXPECT_EQ(nodes.at(0).at(0).toInt(), 0);
    EXPECT_EQ(nodes.at(0).at(1).toInt(), PackNode(3, 2));
    EXPECT_EQ(nodes.at(1).at(0).toInt(), -1);
    EXPECT_EQ(nodes.at(1).at(1).toInt(), PackNode(8, 6));
    EXPECT_EQ(marks.count(), 0);
    DoubleClick(OffTheNodes());
    EXPECT_EQ(nodes.count(), 2);
}

// Ctrl+double-clicks on one node, one after the other: the kinds it takes.
struct KindCase {
    // Used by the instantiation to build the test name.
    const char* name;
    // Picks node (8, 7) in the second group instead of (2, 2) in the first.
    bool inKeys;
    std::vector<std::uint32_t> kinds;  // after each double-click
};

class NodeKindTest : public GridMouseTest, public testing::WithParamInterface<KindCase> {};

TEST_P(NodeKindTest, CtrlDoubleClickCyclesTheKind) {
    grid.BeginNewGroup(true);
    Drag(At(0, 0), At(5, 4));
    grid.BeginNewGroup(true);
    Drag(At(7, 6), At(9, 7));
    // Both nodes lie inside the rectangles drawn just above: (8, 7) within 7..9 × 6..7 and (2, 2)
    // within 0..5 × 0..4.
    const NodeIndex node = GetParam().inKeys ? NodeIndex{8, 7} : NodeIndex{2, 2};
    // `before` follows the status from one click to the next, so each gridMark is checked against
    // the kind it replaced.
    std::uint32_t before = grid.GetStatus(node.y, node.x);
    for (std::uint32_t kind : GetParam().kinds) {
        DoubleClick(At(node.y, node.x), Qt::ControlModifier);
        EXPECT_EQ(grid.GetStatus(node.y, node.x), kind);
        const int wParam = marks.last().at(0).toInt();
        EXPECT_EQ(MarkGroup(wParam), GetParam().inKeys ? 1 : 0);
        EXPECT_EQ(MarkOldStatus(wParam), before);
        EXPECT_EQ(marks.last().at(1).toInt(), PackNode(node.y, node.x));
        before = kind;
    }
    EXPECT_EQ(nodes.count(), 0);
}

// NameFromText turns each case's descriptive text into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NodeKindTest,
    testing::Values(KindCase{"panel node: masked, then panel again", false, {NS_MASK, NS_TOUCH, NS_MASK}},
                    KindCase{"key group node: key, masked, key", true, {NS_KEY, NS_MASK, NS_KEY, NS_MASK}}),
    [](const auto& param) { return test::NameFromText(param.param.name); });

TEST_F(GridMouseTest, ZeroNodeChangesItsKindToo) {
    grid.ChangeCheckMask(CHK_ALL, 0);
    // With every reading 0, node (4, 4) carries NS_ZERO, and a Ctrl double-click still changes it
    // to NS_MASK.
    grid.EvaluateFrame(MakeIntMatrix(10, 8));  // every node reads 0
    ASSERT_TRUE(grid.GetStatus(4, 4) & NS_ZERO);
    DoubleClick(At(4, 4), Qt::ControlModifier);
    EXPECT_EQ(grid.GetStatus(4, 4), NS_MASK);
    EXPECT_TRUE(MarkOldStatus(marks.last().at(0).toInt()) & NS_ZERO);
}

TEST_F(GridMouseTest, GroupBeingDrawnAndSelectionArePainted) {
    grid.BeginNewGroup(true);
    Press(At(2, 2));
    Move(At(6, 5));
    const QImage picture = widget.grab().toImage();
    int magenta = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) magenta += picture.pixel(x, y) == qRgb(0xFF, 0x00, 0xFF);
    EXPECT_GT(magenta, 50);  // the group's outline follows the drag
    Release(At(6, 5));

    Press(At(0, 0), Qt::ControlModifier);
    Move(At(1, 1), Qt::LeftButton, Qt::ControlModifier);
    Release(At(1, 1), Qt::ControlModifier);
    const QColor c = widget.grab().toImage().pixelColor(At(0, 0));
    // Under the white half-transparent box the cell is lighter than its colour.
    const QColor cell =
        QColor::fromRgb(grid.GetNode(0, 0).colour & 0xFF, (grid.GetNode(0, 0).colour >> 8) & 0xFF,
                        (grid.GetNode(0, 0).colour >> 16) & 0xFF);
    // The channel sum must exceed the cell's own colour by more than 100 for the selection box to
    // count as painted.
    EXPECT_GT(c.red() + c.green() + c.blue(), cell.red() + cell.green() + cell.blue() + 100);
}

}  // namespace
}  // namespace zx
