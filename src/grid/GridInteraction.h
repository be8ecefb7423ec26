// The grid's mouse handling on its data: hit test, the left button's drag (selection, a new
// group, a group redrawn, a mark region), double-clicks that change a node's kind, the right
// button, and the group operations the main window starts from its menu. It only tracks the
// mouse and changes the grid; what happened goes back as a GridMessage for the parent window.
// The caller holds the grid's lock.
#pragma once

#include <cstdint>

#include "grid/GridData.h"
#include "grid/MouseState.h"

namespace zx::grid {

class GridInteraction {
  public:
    explicit GridInteraction(GridData& data) : d_(data) {}

    void LeftDown(std::uint32_t flags, int px, int py);
    void Move(std::uint32_t flags, int px, int py);
    // WM_GRID_SELECT: (0, −1) nothing completed, (1, group count) a new group completed,
    // (2, edit index + 1) a group redrawn. Every pending group operation ends here.
    GridMessage LeftUp(std::uint32_t flags, int px, int py);
    // WM_GRID_MARK (with Ctrl, after changing the node's kind) or WM_GRID_NODE; none off the nodes.
    GridMessage LeftDoubleClick(std::uint32_t flags, int px, int py);
    void RightDown();
    // WM_GRID_MENU.
    GridMessage RightUp(std::uint32_t flags, int px, int py);

    void BeginNewGroup(bool flag);
    void BeginGroupEdit(int index);
    void BeginMarkRegion() { d_.mouse.markMode = true; }

    // The node whose cell holds the point, y outer and x inner, the first hit; only nodes shown
    // on visible entries unless `allNodes`.
    NodeIndex HitTest(int px, int py, bool allNodes = false) const;
    // The last group (in list order) whose rectangle holds the node, −1 if none.
    int GroupAt(const NodeIndex& node) const;

  private:
    void Store(std::uint32_t flags, int px, int py, const NodeIndex& hovered);
    // The group's rectangle shrinks to the hit node, and the group is enabled.
    void StartGroupAt(GridGroup& group, const NodeIndex& hit) const;
    void StretchGroupTo(GridGroup& group, const NodeIndex& hit) const;
    void AssignNodesOfGroup(int index, std::uint8_t colourGroup);

    GridData& d_;
};

}  // namespace zx::grid
