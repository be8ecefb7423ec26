/*
 * Works out the grid of touch places once from the radius, then maps each instant to one place and
 * paints a clipped square there.
 */
#include "sim/scenario/FingerSweep.h"

#include <algorithm>
#include <cstdlib>

namespace zx::sim {

namespace {
// Ceiling division: radius 4 gives width 9, and 32 lines need (32 + 8) / 9 = 4 places.
int PlacesAcross(int lines, int width) {
    return (lines + width - 1) / width;
}
}  // namespace

FingerSweep::FingerSweep(const FingerSweepPath& path) : path_(path) {
    const int width = 2 * path_.radius + 1;
    columns_ = PlacesAcross(kStreamXLines, width);
    rows_ = PlacesAcross(kStreamYLines, width);
}

SignalFrame FingerSweep::Frame(std::chrono::milliseconds sinceStart) const {
    SignalFrame frame{};
    const auto elapsed = sinceStart.count() - path_.startMs;
    // Before startMs, or with no step time, nothing is touched, and the division below never sees
    // a zero.
    if (elapsed < 0 || path_.stepMs <= 0) return frame;
    auto place = elapsed / path_.stepMs;
    if (place >= Places()) {
        if (!path_.repeat) return frame;
        place %= Places();
    }
    const int row = static_cast<int>(place) / columns_;
    const int inRow = static_cast<int>(place) % columns_;
    // Odd rows run backwards: with 4 columns, place 5 is row 1, inRow 1, so column 4 − 1 − 1 = 2.
    const int column = row % 2 == 0 ? inRow : columns_ - 1 - inRow;
    const int width = 2 * path_.radius + 1;
    const int centreX = column * width + path_.radius;
    const int centreY = row * width + path_.radius;
    const auto change = static_cast<std::int16_t>(-std::clamp(path_.depth, 0, 0x7FFF));
    // The last places on a row or column can overrun the panel edge, so the square is clipped to
    // the stream's lines.
    for (int x = std::max(centreX - path_.radius, 0);
         x <= std::min(centreX + path_.radius, kStreamXLines - 1); ++x) {
        for (int y = std::max(centreY - path_.radius, 0);
             y <= std::min(centreY + path_.radius, kStreamYLines - 1); ++y) {
            frame[static_cast<std::size_t>(x * kStreamYLines + y)] = change;
        }
    }
    return frame;
}

}  // namespace zx::sim
