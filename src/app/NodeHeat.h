#pragma once
// How often a node failed, as a colour: the same in the window's failure map and in the shift
// report's picture. White for a node that never failed, through yellow to red for the node that
// failed most.

#include <cstdint>

namespace zx {

struct HeatColour {
    int red = 255;
    int green = 255;
    int blue = 255;
};

HeatColour FailureHeat(std::int64_t failures, std::int64_t most);

// How far a node's readings moved over a span, as a colour: white for none, blue for readings
// that fell, red for readings that rose, full at `largest` (the largest move of any node).
HeatColour DriftHeat(double drift, double largest);

}  // namespace zx
