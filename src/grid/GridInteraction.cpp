/*
 * Turns mouse events on the grid into selections, group drawing and editing, and node kind
 * changes. All state lives in d_.mouse and d_.groups, so a new GridInteraction per event is
 * enough. Drawing a new group runs BeginNewGroup, which appends a disabled group, then LeftDown,
 * which anchors and enables it on a node. Move stretches it, and LeftUp stretches it and assigns
 * its nodes' colour group. Editing begins with BeginGroupEdit, which disables the group and clears
 * its nodes, and then takes the same press, drag and release path.
 */
#include "grid/GridInteraction.h"

#include <algorithm>

#include "grid/GridListener.h"
#include "grid/Recolour.h"

namespace zx::grid {

namespace {

bool Holds(const GridRect& c, int px, int py) {
    // Right and bottom edges are excluded, so two cells sharing an edge never both claim a pixel.
    return px >= c.left && px < c.right && py >= c.top && py < c.bottom;
}

constexpr std::uint32_t kKindBits = NS_TOUCH | NS_KEY | NS_MASK;

}  // namespace

NodeIndex GridInteraction::HitTest(int px, int py, bool allNodes) const {
    // Only indices present in both the node matrix and the axis are scanned.
    const int yCount = std::min(d_.YCount(), static_cast<int>(d_.yAxis.size()));
    const int xCount = std::min(d_.XCount(), static_cast<int>(d_.xAxis.size()));
    for (int y = 0; y < yCount; ++y) {
        if (!allNodes && !d_.yAxis[static_cast<std::size_t>(y)].visible) continue;
        for (int x = 0; x < xCount; ++x) {
            if (!allNodes && !d_.xAxis[static_cast<std::size_t>(x)].visible) continue;
            // The first cell found, row by row, wins. With allNodes true, hidden entries are
            // tested too.
            if (Holds(d_.Node(y, x).cell, px, py)) return {y, x};
        }
    }
    return {};
}

int GridInteraction::GroupAt(const NodeIndex& node) const {
    const int yLine = GridData::LineAt(d_.yAxis, node.y);
    const int xLine = GridData::LineAt(d_.xAxis, node.x);
    // Scans from the last group back, so where rectangles overlap the later group, the keys, wins.
    // Gives −1 when no group covers the node.
    for (int i = static_cast<int>(d_.groups.size()) - 1; i >= 0; --i) {
        GroupLines lines;
        d_.LinesOfGroup(i, lines);
        if (yLine >= lines.yFirst && yLine <= lines.yLast && xLine >= lines.xFirst && xLine <= lines.xLast)
            return i;
    }
    return -1;
}

void GridInteraction::Store(std::uint32_t flags, int px, int py, const NodeIndex& hovered) {
    d_.mouse.lastFlags = flags;
    d_.mouse.lastX = px;
    d_.mouse.lastY = py;
    d_.mouse.hovered = hovered;
}

void GridInteraction::StartGroupAt(GridGroup& group, const NodeIndex& hit) const {
    // Anchors both corners at the pressed node's lines and enables the group, which is what lets
    // Move and LeftUp stretch it.
    group.yFirst = group.yLast = GridData::LineAt(d_.yAxis, hit.y);
    group.xFirst = group.xLast = GridData::LineAt(d_.xAxis, hit.x);
    group.enabled = true;
}

void GridInteraction::StretchGroupTo(GridGroup& group, const NodeIndex& hit) const {
    group.yLast = GridData::LineAt(d_.yAxis, hit.y);
    group.xLast = GridData::LineAt(d_.xAxis, hit.x);
}

void GridInteraction::AssignNodesOfGroup(int index, std::uint8_t colourGroup) {
    d_.ForEachNodeInGroup(index, [&](int y, int x) { d_.Node(y, x).group = colourGroup; });
    RecolourNodes(d_);
}

// The Ctrl test uses this event's flags: Ctrl held while the button goes down starts a
// selection even when the mouse did not move after Ctrl was pressed.
void GridInteraction::LeftDown(std::uint32_t flags, int px, int py) {
    MouseState& m = d_.mouse;
    const NodeIndex hit = HitTest(px, py);
    if (hit.Valid()) {
        if ((flags & MK_CONTROL) || m.markMode) {
            m.selecting = true;
            m.selectionStart = m.selectionEnd = hit;
            m.selectionShown = true;
        }
        // Each press on a node restarts the pending group: its name and note are cleared and its
        // corners reset.
        if (m.newGroupPending && !d_.groups.empty()) {
            GridGroup& group = d_.groups.back();
            group.name.clear();
            group.note.clear();
            StartGroupAt(group, hit);
        }
        // Only this press sets groupDragging, so an edit stretches only after a press that landed
        // on a node.
        if (m.groupEditing && d_.HasGroup(m.editIndex)) {
            StartGroupAt(d_.groups[static_cast<std::size_t>(m.editIndex)], hit);
            m.groupDragging = true;
        }
    }
    Store(flags, px, py, hit);
}

void GridInteraction::Move(std::uint32_t flags, int px, int py) {
    MouseState& m = d_.mouse;
    const NodeIndex hit = HitTest(px, py);
    Store(flags, px, py, hit);
    if (!hit.Valid()) return;
    // The selection end follows the pointer only while Ctrl or mark mode is active during a
    // selection or a pending new group.
    if (((flags & MK_CONTROL) || m.markMode) && (m.selecting || m.newGroupPending)) m.selectionEnd = hit;
    if (m.newGroupPending && !d_.groups.empty() && d_.groups.back().enabled)
        StretchGroupTo(d_.groups.back(), hit);
    if (m.groupEditing && m.groupDragging && d_.HasGroup(m.editIndex)) {
        GridGroup& group = d_.groups[static_cast<std::size_t>(m.editIndex)];
        if (group.enabled) StretchGroupTo(group, hit);
    }
}

// A new group completes only when its drag began on a node (the group is enabled then); a
// release that completes nothing ends the pending operation all the same, so a group drawn
// off the nodes never lingers half-made.
GridMessage GridInteraction::LeftUp(std::uint32_t flags, int px, int py) {
    MouseState& m = d_.mouse;
    // Tests hidden nodes as well, so a release over a hidden row still completes the drag.
    const NodeIndex hit = HitTest(px, py, true);
    m.selecting = false;
    GridMessage result{WM_GRID_SELECT, 0, -1};
    if (hit.Valid()) {
        if (m.lastFlags & MK_CONTROL) m.selectionEnd = hit;
        if (m.markMode) {
            m.selectionEnd = hit;
            m.markMode = false;
        }
        const int count = static_cast<int>(d_.groups.size());
        if (m.newGroupPending && count > 0 && d_.groups.back().enabled) {
            m.selectionEnd = hit;
            StretchGroupTo(d_.groups.back(), hit);
            // The new group's colour group is the group count, its index + 1, so the nodes of
            // group 1 get colour group 2. The message's second value 1 marks a new group.
            AssignNodesOfGroup(count - 1, static_cast<std::uint8_t>(count));
            result = {WM_GRID_SELECT, 1, count};
        } else if (m.groupEditing && m.groupDragging && d_.HasGroup(m.editIndex)) {
            m.selectionEnd = hit;
            GridGroup& group = d_.groups[static_cast<std::size_t>(m.editIndex)];
            if (group.enabled) StretchGroupTo(group, hit);
            // An edited group's nodes get editIndex + 1, and the message's second value 2 marks an
            // edit.
            AssignNodesOfGroup(m.editIndex, static_cast<std::uint8_t>(m.editIndex + 1));
            result = {WM_GRID_SELECT, 2, m.editIndex + 1};
        }
    }
    // The hovered node is cleared on release whatever was completed.
    Store(flags, px, py, {});
    m.newGroupPending = false;
    m.groupEditing = false;
    m.groupDragging = false;
    return result;
}

GridMessage GridInteraction::LeftDoubleClick(std::uint32_t flags, int px, int py) {
    const NodeIndex hit = HitTest(px, py);
    // Needs MK_LBUTTON in the flags and a visible node, otherwise an empty message is returned.
    if (!hit.Valid() || !(flags & MK_LBUTTON)) return {};
    const int group = GroupAt(hit);
    // Without Ctrl, only the node and its group (−1 when outside every group) are reported.
    if (!(flags & MK_CONTROL)) return {WM_GRID_NODE, group, PackNode(hit.y, hit.x)};

    // The kind cycles by the kind bits alone: a node that read 0 (NS_ZERO) changes its kind too.
    std::uint32_t& status = d_.Node(hit.y, hit.x).status;
    const std::uint32_t old = status;
    const bool inKeys = group == 1;
    // Outside the keys, TOUCH and MASK swap. Inside the keys, TOUCH becomes KEY and KEY and MASK
    // swap. A KEY outside the keys stays, and a status with no kind bit or several kind bits is
    // unchanged.
    switch (old & kKindBits) {
        case NS_TOUCH:
            status = inKeys ? NS_KEY : NS_MASK;
            break;
        case NS_KEY:
            if (inKeys) status = NS_MASK;
            break;
        case NS_MASK:
            status = inKeys ? NS_KEY : NS_TOUCH;
            break;
        default:
            break;
    }
    // The message carries the group and the old status, so the receiver sees the kind before the
    // change.
    return {WM_GRID_MARK, PackMark(group, old), PackNode(hit.y, hit.x)};
}

void GridInteraction::RightDown() {
    d_.mouse.selectionShown = false;
}

GridMessage GridInteraction::RightUp(std::uint32_t flags, int px, int py) {
    const NodeIndex hit = HitTest(px, py);
    if (hit.Valid()) d_.mouse.selectionEnd = hit;
    Store(flags, px, py, {});
    return {WM_GRID_MENU, 0, 0};
}

// At most two groups exist (panel, then keys): a third is never begun.
void GridInteraction::BeginNewGroup(bool flag) {
    MouseState& m = d_.mouse;
    // A third group is refused and any pending new group is cancelled.
    if (flag && d_.groups.size() >= 2) {
        m.newGroupPending = false;
        return;
    }
    m.newGroupPending = flag;
    if (!flag) return;
    GridGroup group;
    group.name = "GroupName";
    group.upper = kGroupDefaultUpper;
    group.lower = kGroupDefaultLower;
    // Stays disabled until a LeftDown on a node enables it.
    group.enabled = false;
    group.fillColour = 0xFFFFFF;
    group.textColour = 0x0000FF;
    d_.groups.push_back(group);
    m.selectionShown = false;
}

void GridInteraction::BeginGroupEdit(int index) {
    MouseState& m = d_.mouse;
    if (!d_.HasGroup(index)) {
        m.editIndex = -1;
        return;
    }
    m.editIndex = index;
    m.selectionShown = false;
    GridGroup& group = d_.groups[static_cast<std::size_t>(index)];
    group.enabled = false;
    m.groupEditing = true;
    m.groupDragging = false;
    // Clears the group's nodes to colour group 0 and recolours, so the rectangle shows as cleared
    // until LeftUp assigns it again.
    AssignNodesOfGroup(index, 0);
}

}  // namespace zx::grid
