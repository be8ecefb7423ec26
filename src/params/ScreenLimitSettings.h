#pragma once
// The whole-screen statistics limits, their enable flags and where the statistics are shown.
// Field names are the value names in the settings store; the order is the one the parameter
// file uses. Defaults are those a fresh station starts with.

#include <cstdint>

namespace zx {

struct ScreenLimitSettings {
    std::int32_t ViewMode = 3;  // bit 0 in the grid, bit 1 in the window title, bit 2 in the status bar
    std::int32_t ScreenThresholdEnable = 0;
    std::int32_t RawdataMax = 30000;
    std::int32_t RawdataMaxEnable = 1;
    std::int32_t RawdataMin = 20000;
    std::int32_t RawdataMinEnable = 1;
    std::int32_t RawdataRange = 5000;
    std::int32_t RawdataRangeEnable = 1;
    std::int32_t RawdataVariance = 402;
    std::int32_t RawdataVarianceEnable = 1;
    std::int32_t RawdataRangeDiscardVariance = 4000;  // below this range the flatness check is skipped
    std::int32_t RawdataRangeDiscardVarianceEnable = 1;

    friend bool operator==(const ScreenLimitSettings&, const ScreenLimitSettings&) = default;
};

}  // namespace zx
