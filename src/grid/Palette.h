// The 1024-entry colour scale of the grid: blue → cyan → green → yellow → red.
#pragma once

#include <array>

#include "grid/GridTypes.h"

namespace zx::grid {

class Palette {
public:
    static constexpr int kSize = 1024;

    // The scale, built once; index 0 is the bottom (blue), 1023 the top (red).
    static const std::array<Colour, kSize>& Colours();

    // One entry; the index is clamped to 0 … 1023.
    static Colour At(int index);
};

}  // namespace zx::grid
