#pragma once
// The panel type's marks on the grid: an enabled mark inside the grid makes its node a key
// node (TYPE 1) or masks it (TYPE 2); other types do nothing.

#include "grid/ColorGrid.h"
#include "params/MarkSetting.h"

namespace zx {

inline void ApplyMarks(const MarkSettings& marks, grid::CColorGrid& grid) {
    const auto guard = grid.Lock();
    for (const MarkSetting& mark : marks) {
        if (!mark.ENABLE() || mark.X() >= grid.XCount() || mark.Y() >= grid.YCount()) continue;
        if (mark.TYPE() == kMarkTypeKey)
            grid.ApplyStatusAt(grid::NS_KEY, mark.Y(), mark.X(), grid::OP_ASSIGN);
        if (mark.TYPE() == kMarkTypeMask)
            grid.ApplyStatusAt(grid::NS_MASK, mark.Y(), mark.X(), grid::OP_ASSIGN);
    }
}

}  // namespace zx
