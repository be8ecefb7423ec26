#pragma once
// What the mouse contributes to a paint of the grid: the hovered node and the selection.

#include <optional>

#include "grid/MouseState.h"

namespace zx {

using GridNodeIndex = grid::NodeIndex;

struct GridSelection {
    GridNodeIndex start;
    GridNodeIndex end;
};

struct GridPaintState {
    GridNodeIndex hovered;  // (−1, −1): none
    bool leftButtonDown = false;
    bool operationInProgress = false;  // a group being drawn or a mark region being chosen
    std::optional<GridSelection> selection;

    static GridPaintState Of(const grid::MouseState& mouse) {
        GridPaintState state{mouse.hovered, mouse.LeftButtonDown(), mouse.OperationInProgress(),
                             std::nullopt};
        if (mouse.selectionShown) state.selection = GridSelection{mouse.selectionStart, mouse.selectionEnd};
        return state;
    }
};

}  // namespace zx
