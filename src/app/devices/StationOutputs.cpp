/*
 * Ties a station's judged frames to their outputs. The constructor builds the database writer from
 * the settings store, the record log that hands each row to that writer, the scan triggers and the
 * result reporter, and then makes itself the frame step's reporter until it is destroyed.
 * ApplySettings keeps the placement under its mutex and passes the scanner settings on to the log,
 * the triggers and the reporter.
 */
#include "app/devices/StationOutputs.h"

#include "device/controller/PinFaultResult.h"
#include "records/database/RecordDatabaseSettings.h"

namespace zx {

namespace {

// The local file as given, with the server and station read from the settings store.
RecordDatabaseWriter::Target DatabaseTarget(const CRegEditClass& store, const std::filesystem::path& file) {
    const RecordDatabaseSettings settings = ReadRecordDatabaseSettings(store);
    RecordDatabaseWriter::Target target;
    target.localFile = file;
    target.server = settings.server;
    target.station = settings.station;
    return target;
}

}  // namespace

StationOutputs::StationOutputs(Station& station, std::filesystem::path recordFolder,
                               const std::filesystem::path& databaseFile, StationEvents* events)
    : station_(station),
      database_(DatabaseTarget(station.Store(), databaseFile), events),
      log_(station.Grid(), station.Store(), tone_, events),
      triggers_(scans_, log_),
      reporter_(station.Grid(), station.Bridge(), log_, scans_, events) {
    log_.SetBaseFolder(std::move(recordFolder));
    log_.SetRowSink(&database_);
    station_.Step().SetReporter(this);
}

StationOutputs::~StationOutputs() {
    // Unregistered first, so the frame step stops calling in before any member is destroyed.
    station_.Step().SetReporter(nullptr);
    log_.SetRowSink(nullptr);
}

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
