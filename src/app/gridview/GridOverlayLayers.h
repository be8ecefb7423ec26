#pragma once
// The layers of the grid picture drawn over the cells: the hover read-out, the selection, the
// group outlines, the verdict word, the statistics corner and the text boxes of the banner and
// the four statistic lines.

#include "app/gridview/GridCanvas.h"
#include "app/gridview/GridPaintState.h"
#include "grid/GridData.h"

namespace zx {

class GridOverlayLayers {
public:
    GridOverlayLayers(GridCanvas& canvas, const grid::GridData& data, const GridPaintState& state)
        : canvas_(canvas), d_(data), state_(state) {}

    void HoverReadout();
    void Selection();
    void GroupOutlines();
    void VerdictBanner();
    void StatisticsCorner();
    void TextLines();

    // Where the read-out box of a hovered cell goes: the first of six places beside the cell
    // that lies inside the client rectangle, else the first one moved inside it.
    static grid::GridRect ReadoutBox(const grid::GridRect& cell, const grid::GridRect& client);
    // The box of a banner or statistic line whose top is at `top`.
    static grid::GridRect TextLineBox(const grid::TextLine& line, int top);
    // The prompt's colour over an empty fixture (opaque ARGB): a neutral dark grey, 11:1 against
    // its white halo, that no cell, border or verdict word takes.
    static constexpr QRgb kPlacePromptColour = 0xFF3A3A3A;
    // The verdict word's colour (opaque ARGB) for the grid's result flags.
    static QRgb VerdictColour(std::uint32_t resultFlags);

private:
    grid::GridRect CellOf(const GridNodeIndex& n) const;

    GridCanvas& canvas_;
    const grid::GridData& d_;
    const GridPaintState& state_;
};

}  // namespace zx
