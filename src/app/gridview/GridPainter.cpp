/*
 * Paints one picture of the grid by wrapping the painter in a canvas and calling the cell layers
 * and then the overlay layers in a fixed order, so each layer draws over the ones before it.
 * GridArea works out the left column kept free for the statistic lines.
 */
#include "app/gridview/GridPainter.h"

#include <algorithm>

#include "app/gridview/GridCanvas.h"
#include "app/gridview/GridCellLayers.h"
#include "app/gridview/GridOverlayLayers.h"

namespace zx {

grid::GridRect GridPainter::GridArea(const grid::GridData& data, QSize size) {
    int column = 0;
    if (!data.Empty() && !data.nodesHidden)
        for (const grid::TextLine& line : data.statisticLines)
            if (line.shown) column = std::max(column, GridOverlayLayers::TextLineBox(line, 0).right);
    constexpr int kStep = 48;  // a figure one digit longer does not move the grid
    // Rounded up to a multiple of 48 after a 10 px margin: a widest box ending at 100 gives (100 +
    // 10 + 47) / 48 * 48 = 144; the result is then capped at half the width.
    if (column > 0) column = (column + 10 + kStep - 1) / kStep * kStep;
    return {std::min(column, size.width() / 2), 0, size.width(), size.height()};
}

void GridPainter::Paint(QPainter& painter, const grid::GridData& data, const GridPaintState& state,
                        std::vector<PlacedText>* texts) {
    GridCanvas canvas(painter);
    canvas.SetTextLog(texts);
    // The whole client area is filled first, so nothing the device held before shows through.
    canvas.Fill({0, 0, data.client.right, data.client.bottom}, grid::COLOUR_BACKGROUND);
    GridCellLayers cells(canvas, data, state);
    GridOverlayLayers overlays(canvas, data, state);
    if (!data.nodesHidden) {
        cells.Headers();
        cells.NodeCells();
        cells.ShortedLines();
        cells.ReadingTexts();
        cells.StatusMarks();
        overlays.HoverReadout();
        overlays.Selection();
        overlays.GroupOutlines();
        overlays.VerdictBanner();
        overlays.StatisticsCorner();
    }
    // The banner and statistic lines are drawn even while the nodes are hidden, and last, so they
    // lie over every other layer.
    overlays.TextLines();
}

}  // namespace zx
