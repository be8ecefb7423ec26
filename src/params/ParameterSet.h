#pragma once
// The complete test set-up of one panel type, as a parameter file holds it: the touch and key
// areas, the configuration byte, the twelve marks, the grid's test-mode bits, the whole-screen
// limits, the adjacent-node percentages and the sample-limit set.
//
// A running station keeps each of these values in exactly one place (StationParameters for the
// configuration byte, the marks and the sample-limit set; the area records; the grid for the
// test modes, the adjacent percentages and the screen limits it judges with). A ParameterSet is
// the whole of them taken together, to save or to load.

#include <cstdint>

#include "params/AreaSetting.h"
#include "params/ConfigurationByte.h"
#include "params/MarkSetting.h"
#include "params/SampleLimitSet.h"
#include "params/ScreenLimitSettings.h"

namespace zx {

struct ParameterSet {
    AreaSetting panel{.ENABLE = 1};  // the touch area; always enabled
    AreaSetting key;
    ConfigurationByte configuration;
    MarkSettings marks{};
    std::uint32_t testMode = 0x01;  // the grid's TestMode bits; threshold mode alone
    ScreenLimitSettings screenLimits;
    ParameterMatrix adjacentPercent;  // [y][x], hundredths of a percent, the grid's size
    SampleLimitSet sampleLimits;

    friend bool operator==(const ParameterSet&, const ParameterSet&) = default;
};

}  // namespace zx
