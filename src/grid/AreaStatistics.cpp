/*
 * Collects the unmasked node values of one group, or of every shown node when the grid has no
 * groups. It tracks their maximum, minimum, 64-bit sum and count. The average is the truncated
 * quotient, and the spread comes from that average and the count.
 */
#include "grid/AreaStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zx::grid {

std::int32_t SpreadFigure(std::int32_t avg, std::int64_t count) {
    if (count <= 1) return 0;
    // Worked example: avg 50 over 11 nodes gives 50 × 1000 / 10 = 5000, then sqrt ≈ 70.71,
    // truncated to 70.
    const float s = static_cast<float>(static_cast<double>(avg) * 1000.0 / static_cast<double>(count - 1));
    // Also catches s == 0, from a zero average, which gives 0 without taking a root.
    if (!(s > 0.0f)) return 0;
    const float root = std::sqrt(s);
    if (root >= static_cast<float>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(root);
}

AreaStats ComputeAreaStats(const GridData& data, int group) {
    std::int32_t max = std::numeric_limits<std::int32_t>::min();
    std::int32_t min = std::numeric_limits<std::int32_t>::max();
    std::int64_t sum = 0;
    std::int64_t n = 0;
    auto take = [&](int y, int x) {
        const GridNode& node = data.Node(y, x);
        // A masked node adds nothing, not even to the count, so a group of only masked nodes gives
        // all −1.
        if (node.status & NS_MASK) return;
        max = std::max(max, node.value);
        min = std::min(min, node.value);
        sum += node.value;
        ++n;
    };
    if (data.groups.empty())
        data.ForEachShownNode(take);
    else
        data.ForEachNodeInGroup(group, take);

    AreaStats stats;  // all −1
    if (n == 0) return stats;
    stats.max = max;
    stats.min = min;
    // The sum of 32-bit values is exact in 64 bits ("extended precision, truncated").
    stats.avg = static_cast<std::int32_t>(sum / n);
    stats.spread = SpreadFigure(stats.avg, n);
    return stats;
}

}  // namespace zx::grid
