#pragma once
// The parts of the panel type's parameter set that only the station itself holds: the
// configuration byte, the twelve marks and the sample-limit set. The parameter file, the sample
// limits dialog, the legacy import and the grid's mark commands all work on this one copy.
// (The areas live in the station's area records; the test modes, adjacent percentages and
// screen limits in the grid, which judges with them.)
//
// Used on the window thread (the headless run's main loop) while acquisition is stopped.

#include "params/ConfigurationByte.h"
#include "params/MarkSetting.h"
#include "params/SampleLimitSet.h"

namespace zx {

struct StationParameters {
    ConfigurationByte configuration;
    MarkSettings marks{};
    SampleLimitSet sampleLimits;
};

}  // namespace zx
