// The node loop of EvaluateFrame with the threshold test, the sample limit test and the
// adjacent-node test.
#pragma once

#include <array>
#include <cstdint>

#include "grid/GridData.h"

namespace zx::grid {

// Neighbours of node (y, x) chosen by its position relative to the panel lines (the
// neighbour table, first matching row wins). Writes up to four (y, x) pairs and returns their number;
// neighbours outside the matrix are not removed here.
int ChooseNeighbours(int y, int x, const GroupLines& panel, std::array<std::array<int, 2>, 4>& out);

// The same choice as four direction bits, in closed form (what the node loop uses; a test
// checks it against the table): up unless y = y1; down if y = y1 or y ≠ y2; left unless
// x = x1; right if x = x1 or x ≠ x2.
inline constexpr unsigned kNeighbourUp = 1;
inline constexpr unsigned kNeighbourLeft = 2;
inline constexpr unsigned kNeighbourDown = 4;
inline constexpr unsigned kNeighbourRight = 8;
constexpr unsigned NeighbourMask(int y, int x, const GroupLines& p) {
    return (y != p.yFirst ? kNeighbourUp : 0u) | (y == p.yFirst || y != p.yLast ? kNeighbourDown : 0u) |
           (x != p.xFirst ? kNeighbourLeft : 0u) | (x == p.xFirst || x != p.xLast ? kNeighbourRight : 0u);
}

// Adjacent limits of a node: hi = (int)(value × (p / 10000 + 1)), lo = (int)((1 − p / 10000) ×
// value), in double precision, p = adjacentPercent truncated toward zero.
struct AdjacentLimits {
    std::int32_t hi;
    std::int32_t lo;
};
// The two factors p / 10000 + 1 and 1 − p / 10000 of a percentage; computed once per distinct
// percentage by the node loop (most grids use one for every node).
struct AdjacentFactors {
    double percent;  // the adjacentPercent they were computed from
    double up;
    double down;
    static AdjacentFactors Of(double adjacentPercent) {
        const double p = static_cast<double>(TruncToInt(adjacentPercent));
        return {adjacentPercent, p / 10000.0 + 1.0, 1.0 - p / 10000.0};
    }
};
inline AdjacentLimits ComputeAdjacentLimits(std::int32_t value, const AdjacentFactors& f) {
    const double v = static_cast<double>(value);
    return {TruncToInt(v * f.up), TruncToInt(f.down * v)};
}
inline AdjacentLimits ComputeAdjacentLimits(std::int32_t value, double adjacentPercent) {
    return ComputeAdjacentLimits(value, AdjacentFactors::Of(adjacentPercent));
}

// The lines of the panel the adjacent test compares within: group 0's rectangle while it is
// enabled (false while it is not), or the whole grid when the grid has no groups, as on a panel
// whose touch area is the whole matrix; without it such a panel would never be compared.
bool AdjacentPanelLines(const GridData& data, GroupLines& lines);

// Loads the frame into the nodes and judges them (the node part of EvaluateFrame):
// clears RF_PANEL_FAIL / RF_KEY_FAIL, then for the nodes the frame covers sets raw and value
// and runs the zero, high and low checks of CheckMask with the active test modes.
//
// All readings of the frame are loaded before any node is judged, so the adjacent test
// compares every node with its neighbours' readings of the same frame (loading and judging
// node by node would compare it with the previous frame's readings of its right and lower
// neighbours). Masked nodes are never judged, whatever kind bits they also carry. The caller
// ensures the frame has at least one Y line.
void EvaluateNodes(GridData& data, const IntMatrix& frame);

}  // namespace zx::grid
