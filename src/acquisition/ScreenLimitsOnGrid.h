#pragma once
// The stored whole-screen limits as the grid takes them.

#include "grid/GridTypes.h"
#include "params/ScreenLimitSettings.h"

namespace zx {

inline grid::ScreenLimits ToGridScreenLimits(const ScreenLimitSettings& s) {
    return {s.ViewMode,
            s.ScreenThresholdEnable,
            s.RawdataMax,
            s.RawdataMaxEnable,
            s.RawdataMin,
            s.RawdataMinEnable,
            s.RawdataRange,
            s.RawdataRangeEnable,
            s.RawdataVariance,
            s.RawdataVarianceEnable,
            s.RawdataRangeDiscardVariance,
            s.RawdataRangeDiscardVarianceEnable};
}

}  // namespace zx
