#pragma once
// Loading the station settings from the settings store. Every value starts at its default, is
// read over from the store, and when the read fails the default is written back, so that after
// the first run the store holds a complete set.

#include "params/CRegEditClass.h"
#include "params/PlacementSettings.h"
#include "params/StationSettings.h"

namespace zx {

// The scanner and record settings, the screen limits and the difference-display gain
// (34 values), in the store's order. The placement trigger is not part of it. COMName and
// KeyboardLayout (Connect) are read when the store holds them and never created.
StationSettings LoadStationSettings(const CRegEditClass& store);

// Stores every scanner and record setting, in the store's order (the scanner settings dialog's
// OK), COMName among them (the keyboard layout is only ever read). 0 when every value was
// stored, 1 when one failed (the store's listener has heard why).
int StoreScannerSettings(const CRegEditClass& store, const ScannerSettings& settings);

// Trigger and StableFrameCnt of OutPutSetting, by the same rule.
PlacementSettings LoadPlacementSettings(const CRegEditClass& store);

}  // namespace zx
