/*
 * Connects a Station's frames to the record log and the reporter. The constructor registers this
 * object as the step's reporter and the destructor unregisters it, so it has to be destroyed
 * before the station. Each frame first sets the short-line summary in the log, then passes the
 * placement value to the reporter.
 */
#include "app/StationOutputs.h"

#include "device/controller/PinFaultResult.h"

namespace zx {

StationOutputs::StationOutputs(Station& station, std::filesystem::path recordFolder, StationEvents* events)
    : station_(station),
      log_(station.Grid(), station.Store(), tone_, events),
      reporter_(station.Grid(), station.Bridge(), log_, scans_, events) {
    log_.SetBaseFolder(std::move(recordFolder));
    station_.Step().SetReporter(this);
}

StationOutputs::~StationOutputs() { station_.Step().SetReporter(nullptr); }

void StationOutputs::ApplySettings(const StationSettings& settings, const PlacementSettings& placement) {
    log_.ApplySettings(settings.scanner);
    reporter_.ApplySettings(placement, settings.scanner.ConnectType);
}

void StationOutputs::ReportFrame(std::int32_t placementValue) {
    // The record's summary names the lines the last self test reported shorted.
    const PinFaultResult fault = LastPinFault();
    // X line in the low byte, Y line in the next, e.g. x 3 and y 5 give 0x0503.
    log_.SetShortLines(static_cast<std::uint32_t>(fault.xLine) | (static_cast<std::uint32_t>(fault.yLine) << 8));
    reporter_.ReportFrame(placementValue);
}

}  // namespace zx
