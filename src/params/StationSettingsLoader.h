#pragma once
// Loading the station settings from the settings store. Every value starts at its default, is
// read over from the store, and when the read fails the default is written back, so that after
// the first run the store holds a complete set.

#include "params/CRegEditClass.h"
#include "params/PlacementSettings.h"
#include "params/StationSettings.h"

namespace zx {

// The scanner and record settings, the screen limits and the difference-display gain
// (34 values), in the store's order. The placement trigger is not part of it.
StationSettings LoadStationSettings(const CRegEditClass& store);

// Trigger and StableFrameCnt of OutPutSetting, by the same rule.
PlacementSettings LoadPlacementSettings(const CRegEditClass& store);

}  // namespace zx
