#pragma once
// The self-test window's grid for a connected controller: one node per crossing of its X and Y
// lines, all at rest (no state, value 0, no offset, no verdict).

#include "grid/ColorGrid.h"

namespace zx::service {

void SetUpSelfTestGrid(grid::CColorGrid& grid, int xLines, int yLines);

}  // namespace zx::service
