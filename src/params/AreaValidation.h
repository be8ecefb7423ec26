#pragma once
// The one check of the touch area (PANEL) and the key area (KEY) against the controller's
// matrix, run before any area is applied to the grid or written to the controller. It stops
// at the first failure and always returns a message for the caller to show.

#include "params/AreaSetting.h"
#include "params/ControllerMatrix.h"

#include <string>

namespace zx {

enum AreaCheckCode : int {
    AREA_OK = 0,
    AREA_PANEL_EXTENT = 0x400,
    AREA_PANEL_THRESHOLDS = 0x401,
    AREA_PANEL_GAIN = 0x402,
    AREA_KEY_EXTENT = 0x403,
    AREA_KEY_THRESHOLDS = 0x404,
    AREA_KEY_GAIN = 0x405,
};

struct AreaValidation {
    int code = AREA_OK;
    std::string message;  // UTF-8
};

AreaValidation ValidateAreaSettings(const AreaSetting& panel, const AreaSetting& key, const ControllerMatrix& matrix);

}  // namespace zx
