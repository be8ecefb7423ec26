#pragma once
// The parts of the panel type's set-up that only the station itself holds: the configuration
// byte, the twelve marks, the sample-limit set, the test modes and the adjacent-node
// percentages. This is their one home: the grid judges with a copy derived from it (again after
// every reconnection, file load and import), and a parameter file is saved from it. Commands
// change it on OK only. (The areas live in the station's area records, the screen limits in
// the settings store.)
//
// Used on the window thread (the headless run's main loop) while acquisition is stopped.

#include <cstdint>

#include "params/ConfigurationByte.h"
#include "params/MarkSetting.h"
#include "params/SampleLimitSet.h"

namespace zx {

struct StationParameters {
    ConfigurationByte configuration;
    MarkSettings marks{};
    SampleLimitSet sampleLimits;
    // The grid's TestMode bits without difference mode, which is the operator's choice of the
    // moment and not the panel type's.
    std::uint32_t testMode = 0x01;
    ParameterMatrix adjacentPercent;  // [y][x], hundredths of a percent; empty: 0 everywhere
};

}  // namespace zx
