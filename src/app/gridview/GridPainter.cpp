#include "app/gridview/GridPainter.h"

#include "app/gridview/GridCanvas.h"
#include "app/gridview/GridCellLayers.h"
#include "app/gridview/GridOverlayLayers.h"

namespace zx {

void GridPainter::Paint(QPainter& painter, const grid::GridData& data, const GridPaintState& state) {
    GridCanvas canvas(painter);
    canvas.Fill(data.client, grid::COLOUR_BACKGROUND);
    GridCellLayers cells(canvas, data, state);
    GridOverlayLayers overlays(canvas, data, state);
    if (!data.nodesHidden) {
        cells.Headers();
        cells.NodeCells();
        cells.ReadingTexts();
        cells.StatusMarks();
        overlays.HoverReadout();
        overlays.Selection();
        overlays.GroupOutlines();
        overlays.VerdictBanner();
        overlays.StatisticsCorner();
    }
    overlays.TextLines();
}

}  // namespace zx
