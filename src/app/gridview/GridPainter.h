#pragma once
// One whole picture of the grid, layer by layer, into any paint device (the widget's off-screen
// image, a benchmark's image). The caller holds the grid's lock for the whole paint and has laid
// the grid out for the device's size.

#include <QPainter>

#include "app/gridview/GridPaintState.h"
#include "grid/GridData.h"

namespace zx {

class GridPainter {
public:
    static void Paint(QPainter& painter, const grid::GridData& data, const GridPaintState& state);
};

}  // namespace zx
