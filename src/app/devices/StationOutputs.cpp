#include "app/devices/StationOutputs.h"

#include "device/controller/PinFaultResult.h"

namespace zx {

StationOutputs::StationOutputs(Station& station, std::filesystem::path recordFolder, StationEvents* events)
    : station_(station),
      log_(station.Grid(), station.Store(), tone_, events),
      triggers_(scans_, log_),
      reporter_(station.Grid(), station.Bridge(), log_, scans_, events) {
    log_.SetBaseFolder(std::move(recordFolder));
    station_.Step().SetReporter(this);
}

StationOutputs::~StationOutputs() { station_.Step().SetReporter(nullptr); }

void StationOutputs::ApplySettings(const StationSettings& settings, const PlacementSettings& placement) {
    {
        std::lock_guard lock(placementMutex_);
        placement_ = placement;
    }
    ApplyScannerSettings(settings.scanner);
}

void StationOutputs::ApplyScannerSettings(const ScannerSettings& settings) {
    log_.ApplySettings(settings);
    triggers_.ApplySettings(settings);
    std::lock_guard lock(placementMutex_);
    reporter_.ApplySettings(placement_, settings.ConnectType);
}

void StationOutputs::ReportFrame(std::int32_t placementValue) {
    // The record's summary names the lines the last self test reported shorted.
    const PinFaultResult fault = LastPinFault();
    log_.SetShortLines(static_cast<std::uint32_t>(fault.xLine) | (static_cast<std::uint32_t>(fault.yLine) << 8));
    reporter_.ReportFrame(placementValue);
}

}  // namespace zx
