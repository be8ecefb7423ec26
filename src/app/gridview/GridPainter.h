#pragma once
// One whole picture of the grid, layer by layer, into any paint device (the widget's off-screen
// image, a benchmark's image). The caller holds the grid's lock for the whole paint and has laid
// the grid out for the device's size.

#include <QPainter>

#include "app/gridview/GlyphTexts.h"
#include "app/gridview/GridPaintState.h"
#include "grid/GridData.h"

namespace zx {

class GridPainter {
public:
    // `texts`, when given, receives every text drawn with its ink.
    // Where the grid goes in a picture of `size`: all of it, less a column at the left while the
    // statistic lines are shown, so that their boxes never cover a node.
    static grid::GridRect GridArea(const grid::GridData& data, QSize size);
    static void Paint(QPainter& painter, const grid::GridData& data, const GridPaintState& state,
                      std::vector<PlacedText>* texts = nullptr);
};

}  // namespace zx
