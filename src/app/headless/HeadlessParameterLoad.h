#pragma once
// --params in a headless run: the parameter file load after the controller's first connection,
// told as events: {"event":"params","file":…,"loaded":true}, or an "error" event (source
// "params", path, message) after which the run goes on with the set-up it had.

#include <string>

namespace zx {

class Station;
class StationEvents;

// On the run's main loop, while the station runs.
void LoadParametersHeadless(Station& station, StationEvents& events, const std::string& file);

}  // namespace zx
