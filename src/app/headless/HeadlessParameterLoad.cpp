/*
 * Loads a parameter file with acquisition suspended and reports the outcome as a params or an
 * error event. It then either ends the hold or restarts acquisition, reporting a failed restart as
 * an error.
 */
#include "app/headless/HeadlessParameterLoad.h"

#include "acquisition/ParameterFileLoad.h"
#include "acquisition/Station.h"
#include "acquisition/StationEvents.h"

namespace zx {

void LoadParametersHeadless(Station& station, StationEvents& events, const std::string& file) {
    station.SuspendAcquisition();
    const ParameterFileOutcome outcome = ParameterFileLoad(station).Run(file);
    if (outcome.result == ParameterFileOutcome::Result::Done) {
        events.Emit(MakeEvent<"params">({{"file", file}, {"loaded", true}}));
    } else if (!outcome.message.empty()) {
        events.Emit(MakeEvent<"error">({{"source", "params"}, {"path", file}, {"message", outcome.message}}));
    }
    // Without a restart, the suspension is ended here instead.
    if (!outcome.restartAcquisition) {
        station.EndHold();
        return;
    }
    if (const std::string failed = station.RestartAcquisition(); !failed.empty())
        events.Emit(MakeEvent<"error">({{"message", failed}}));
}

}  // namespace zx
