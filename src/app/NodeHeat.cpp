/*
 * Maps a node's failure count or reading drift to an RGB colour scaled against the largest value
 * of any node.
 */
#include "app/NodeHeat.h"

#include <algorithm>
#include <cmath>

namespace zx {

HeatColour FailureHeat(std::int64_t failures, std::int64_t most) {
    if (failures <= 0 || most <= 0) return {};
    const double share = static_cast<double>(failures) / static_cast<double>(most);
    // E.g. 3 failures of most 12: share 0.25 gives (255, 165, 120); at share 1 it is (255, 0, 0).
    return {255, static_cast<int>(220.0 * (1.0 - share)), share < 0.5 ? 120 : 0};
}

HeatColour DriftHeat(double drift, double largest) {
    if (largest <= 0 || drift == 0) return {};
    const double share = std::min(1.0, std::abs(drift) / largest);
    const int fade = static_cast<int>(255.0 * (1.0 - share));
    if (drift < 0) return {fade, fade + static_cast<int>(90.0 * share), 255};
    return {255 - static_cast<int>(25.0 * share), fade, fade};
}

}  // namespace zx
