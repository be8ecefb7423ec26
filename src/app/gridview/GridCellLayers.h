#pragma once
// The layers of the grid picture that walk the matrix: headers, node cells, the bands of shorted
// lines, reading texts and status marks.

#include <vector>

#include "app/gridview/GridCanvas.h"
#include "app/gridview/GridPaintState.h"
#include "grid/GridData.h"

namespace zx {

class GridCellLayers {
public:
    GridCellLayers(GridCanvas& canvas, const grid::GridData& data, const GridPaintState& state)
        : canvas_(canvas), d_(data), state_(state) {}

    void Headers();
    void NodeCells();
    // A line marked shorted, whole: a magenta band over all its cells with a magenta frame, so
    // that it is seen from the operator's seat and not only by its cells' letters.
    void ShortedLines();
    void ReadingTexts();
    void StatusMarks();

    // Each channel c becomes c + 200 below 56, else 255: the tint of a pressed node.
    static grid::Colour PressedTint(grid::Colour c);
    static grid::Colour Inverse(grid::Colour c);
    // The letter of a node's status bits (the last that applies of L H O G V S P F), or none.
    static QString StatusLetter(std::uint32_t status);
    static constexpr QRgb kShortBand = 0xFFFF00FF;  // ARGB magenta, the colour of a short

    // The visible positions on one axis whose every shown node is marked shorted.
    static std::vector<int> ShortedColumns(const grid::GridData& data);
    static std::vector<int> ShortedRows(const grid::GridData& data);

private:
    bool Pressed(int y, int x) const {
        return state_.leftButtonDown && state_.hovered.y == y && state_.hovered.x == x;
    }
    void Letter(const grid::GridNode& node, const grid::GridRect& cell);
    void Band(const grid::GridRect& first, const grid::GridRect& last);

    GridCanvas& canvas_;
    const grid::GridData& d_;
    const GridPaintState& state_;
};

}  // namespace zx
