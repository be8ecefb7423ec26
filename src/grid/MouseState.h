// What the grid remembers of the mouse: the last event, the hovered node, the selection and the
// group operation in progress; and the messages the grid's mouse handling sends to its parent.
#pragma once

#include <cstdint>

namespace zx::grid {

// Key and button flags of a mouse event (the Windows MK_ values the station has always used).
inline constexpr std::uint32_t MK_LBUTTON = 0x01;
inline constexpr std::uint32_t MK_RBUTTON = 0x02;
inline constexpr std::uint32_t MK_SHIFT = 0x04;
inline constexpr std::uint32_t MK_CONTROL = 0x08;

// A node by its indexes, (−1, −1) for none.
struct NodeIndex {
    int y = -1;
    int x = -1;
    bool Valid() const { return y >= 0 && x >= 0; }
    friend bool operator==(const NodeIndex&, const NodeIndex&) = default;
};

struct MouseState {
    std::uint32_t lastFlags = 0;  // MK_ bits of the last mouse event
    int lastX = 0;
    int lastY = 0;
    NodeIndex hovered;
    bool selecting = false;       // a selection drag is in progress
    bool selectionShown = false;  // the selection is drawn and GetSelection reads it
    NodeIndex selectionStart;
    NodeIndex selectionEnd;
    bool newGroupPending = false;  // the next left drag draws the last group
    bool groupEditing = false;     // the next left drag redraws group editIndex
    bool groupDragging = false;    // … and the button went down on a node
    int editIndex = -1;
    bool markMode = false;  // the next drag selects a region for adjacent limits

    bool LeftButtonDown() const { return (lastFlags & MK_LBUTTON) != 0; }
    bool OperationInProgress() const { return newGroupPending || groupEditing || markMode; }
};

// A message of the grid to its parent window; `message` 0 is none. wParam and lParam are packed
// as the messages define them (see GridListener.h for the numbers).
struct GridMessage {
    std::uint32_t message = 0;
    int wParam = 0;
    int lParam = 0;
    friend bool operator==(const GridMessage&, const GridMessage&) = default;
};

// lParam of WM_GRID_NODE and WM_GRID_MARK: y in bits 0–7, x in bits 8–15.
constexpr int PackNode(int y, int x) {
    return (y & 0xFF) | (x & 0xFF) << 8;
}
constexpr int NodeY(int lParam) {
    return lParam & 0xFF;
}
constexpr int NodeX(int lParam) {
    return (lParam >> 8) & 0xFF;
}
// wParam of WM_GRID_MARK: group index in bits 0–7 (0xFF for none), old status in bits 8–15.
constexpr int PackMark(int group, std::uint32_t oldStatus) {
    return (group & 0xFF) | static_cast<int>((oldStatus & 0xFF) << 8);
}
constexpr int MarkGroup(int wParam) {
    const int group = wParam & 0xFF;
    return group == 0xFF ? -1 : group;
}
constexpr std::uint32_t MarkOldStatus(int wParam) {
    return static_cast<std::uint32_t>(wParam >> 8) & 0xFF;
}

}  // namespace zx::grid
