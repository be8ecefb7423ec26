// The whole-screen statistics check (the last step of EvaluateFrame before
// Recolour): judge maximum, minimum, range and spread of group 0 against ScreenLimits and
// build the statistic text and the four statistic lines.
#pragma once

#include <array>
#include <string>

#include "grid/GridTypes.h"

namespace zx::grid {

// A hidden statistic line: not shown, empty text, colour 0x0000FF.
void HideStatisticLine(TextLine& line);

// Runs the check with ScreenThresholdEnable set: empties and rebuilds `text`, sets or hides
// the lines, and returns true when a judged figure breaks its limit (the caller then sets
// RF_PANEL_FAIL). With ScreenThresholdEnable clear the caller hides the lines itself.
bool RunScreenCheck(const ScreenLimits& limits, const AreaStats& stats, std::array<TextLine, 4>& lines,
                    std::string& text);

}  // namespace zx::grid
