/*
 * Builds the 1024-entry colour scale from four 256-step ramps, each changing one channel, and
 * serves entries from one copy made on first use.
 */
#include "grid/Palette.h"

#include <algorithm>

namespace zx::grid {

namespace {

std::array<Colour, Palette::kSize> BuildPalette() {
    std::array<Colour, Palette::kSize> p{};
    for (int i = 0; i < 256; ++i) {
        p[static_cast<std::size_t>(i)] = MakeColour(0, i, 255);              // blue → cyan
        p[static_cast<std::size_t>(256 + i)] = MakeColour(0, 255, 255 - i);  // cyan → green
        p[static_cast<std::size_t>(512 + i)] = MakeColour(i, 255, 0);        // green → yellow
        p[static_cast<std::size_t>(768 + i)] = MakeColour(255, 255 - i, 0);  // yellow → red
    }
    return p;
}

}  // namespace

const std::array<Colour, Palette::kSize>& Palette::Colours() {
    // A function-local static, so BuildPalette runs once, even when first calls come at the same
    // time.
    static const std::array<Colour, kSize> palette = BuildPalette();
    return palette;
}

Colour Palette::At(int index) {
    // Out-of-range indices are clamped, so −5 gives entry 0 and 2000 gives entry 1023.
    return Colours()[static_cast<std::size_t>(std::clamp(index, 0, kSize - 1))];
}

}  // namespace zx::grid
