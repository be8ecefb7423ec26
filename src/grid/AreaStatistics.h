// Statistics over a group of nodes: GetAreaStats / GetAreaStatsEx.
#pragma once

#include <cstdint>

#include "grid/GridData.h"

namespace zx::grid {

// The spread figure the program calls "均方差": s = avg × 1000 / (n − 1) in double precision
// rounded to single precision, its square root rounded to single precision and truncated.
// (It is not a standard deviation; the station has always computed it so.) n ≤ 1 (which would
// divide by zero) gives 0, and a negative s (negative average) gives 0.
std::int32_t SpreadFigure(std::int32_t avg, std::int64_t count);

// Maximum, minimum, average (and spread) of the nodes of group `group`; of every shown node
// when the grid has no group. Masked nodes are left out. Every figure is −1 when no value is
// collected, which includes a group index that names no group.
AreaStats ComputeAreaStats(const GridData& data, int group);

}  // namespace zx::grid
