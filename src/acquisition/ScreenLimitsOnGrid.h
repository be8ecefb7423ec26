/*
 * Converts the stored whole-screen limits to the grid's limits and back, copying the same twelve
 * fields in the same order both ways.
 */
#pragma once
// The stored whole-screen limits as the grid takes them, and back.

#include "grid/GridTypes.h"
#include "params/ScreenLimitSettings.h"

namespace zx {

// Brace initialisation fills grid::ScreenLimits by member position. If its members are reordered,
// values of the same type land in the wrong fields without any error, though narrowing conversions
// still fail to compile.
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

// ParameterFileSave::Current uses this to put the grid's current limits into a saved parameter
// file.
inline ScreenLimitSettings FromGridScreenLimits(const grid::ScreenLimits& g) {
    return {g.ViewMode,
            g.ScreenThresholdEnable,
            g.RawdataMax,
            g.RawdataMaxEnable,
            g.RawdataMin,
            g.RawdataMinEnable,
            g.RawdataRange,
            g.RawdataRangeEnable,
            g.RawdataVariance,
            g.RawdataVarianceEnable,
            g.RawdataRangeDiscardVariance,
            g.RawdataRangeDiscardVarianceEnable};
}

}  // namespace zx
