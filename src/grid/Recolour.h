// Recolour: every node's fill colour from the 1024-entry palette, by colour group,
// with the ranges of the active test mode and the display style; also the scale minimum,
// maximum and middle of colour group 0.
#pragma once

#include <array>
#include <cstdint>

#include "grid/GridData.h"

namespace zx::grid {

struct ColourRange {
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// Palette index of a value in a range with the given scale: (value − low) × scale truncated
// toward zero and clamped to 0 … 1023 (single-precision arithmetic: for some widths the top of a range lands on 1022).
int PaletteIndex(std::int32_t value, std::int32_t low, float scale);

// 1023 / |high − low| in single precision; 0 when high = low.
float RangeScale(const ColourRange& range);

// Text-style colour of a difference (STYLE_TEXT in difference mode): white for
// |value| ≤ 256, else white → red as the difference grows. A range of zero
// width (which would divide by zero) gives full red.
Colour DifferenceColour(std::int32_t value, const ColourRange& range0);

// Recomputes every node's colour and data.scaleMin / scaleMax / scaleMid.
// A node whose group number is above 9 takes no part in the ranges and is coloured as a
// group without range: palette entry 0.
void RecolourNodes(GridData& data);

}  // namespace zx::grid
