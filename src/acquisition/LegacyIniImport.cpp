/*
 * Applies an old parameter set's INI values in a fixed order: areas are checked against the
 * controller and applied only if accepted, then the configuration, display style and marks are
 * stored, and the connection is initialised between two waits.
 */
#include "acquisition/LegacyIniImport.h"

#include <thread>

#include "acquisition/AreaApplication.h"

namespace zx {

// An empty sleeper is replaced by a real blocking sleep on the calling thread.
LegacyIniImport::LegacyIniImport(Station& station, Sleeper sleep)
    : station_(station),
      sleep_(sleep ? std::move(sleep)
                   : Sleeper([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); })) {}

LegacyIniImport::Outcome LegacyIniImport::Run(const LegacyIniSet& set) {
    Outcome outcome;
    AreaApplication areas(station_);
    const AreaValidation check = areas.Check(set.panel, set.key);
    // A refused check returns before anything changes, leaving applied false and connected true.
    if (check.code != AREA_OK) {
        outcome.message = check.message;
        return outcome;
    }
    outcome.applied = true;
    outcome.message = areas.Apply(set.panel, set.key);

    StationParameters& parameters = station_.Parameters();
    parameters.configuration.SetUICOLORMODE(set.UICOLORMODE);
    parameters.configuration.SetTESTMODE(set.TESTMODE);
    station_.Grid().SetDisplayStyle(set.UICOLORMODE);
    for (std::size_t i = 0; i < parameters.marks.size(); ++i) {
        const MarkSetting& mark = set.marks[i];
        parameters.marks[i].Set(mark.TYPE(), mark.ENABLE(), mark.X(), mark.Y());
    }

    sleep_(kBeforeInitialisation);
    outcome.connected = station_.Startup().InitialiseConnection();
    sleep_(kAfterInitialisation);
    return outcome;
}

}  // namespace zx
