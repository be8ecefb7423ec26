#pragma once
// Everything LoadStationSettings reads from the settings store in one run.

#include "params/ScannerSettings.h"
#include "params/ScreenLimitSettings.h"

#include <cstdint>

namespace zx {

struct StationSettings {
    ScannerSettings scanner;
    ScreenLimitSettings screenLimits;
    std::int32_t diffModeGain = 4;  // difference-display gain index, 0–12 (DiffMode\Gain)

    friend bool operator==(const StationSettings&, const StationSettings&) = default;
};

}  // namespace zx
