// The layout arithmetic of the grid: margins, header rectangles of both axes and the cell
// rectangle of every node, from the client rectangle. Y lines run across (one column of cells
// per visible Y entry), X lines run down.
#pragma once

#include "grid/GridData.h"

namespace zx::grid {

// Writes every AxisEntry::header and GridNode::cell and stores the client rectangle.
// An invisible entry takes the position of the next visible one. With no
// visible entry on an axis (which would divide by zero) every rectangle is zero.
void LayOutGrid(GridData& data, const GridRect& client);

}  // namespace zx::grid
