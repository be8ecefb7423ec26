#pragma once
// What the mouse contributes to a paint of the grid: the hovered node and the selection.

#include <optional>

namespace zx {

struct GridNodeIndex {
    int y = -1;
    int x = -1;
    bool Valid() const { return y >= 0 && x >= 0; }
    friend bool operator==(const GridNodeIndex&, const GridNodeIndex&) = default;
};

struct GridSelection {
    GridNodeIndex start;
    GridNodeIndex end;
};

struct GridPaintState {
    GridNodeIndex hovered;           // (−1, −1): none
    bool leftButtonDown = false;
    bool operationInProgress = false;  // a group being drawn or a mark region being chosen
    std::optional<GridSelection> selection;
};

}  // namespace zx
