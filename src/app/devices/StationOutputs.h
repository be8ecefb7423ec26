#pragma once
// What a judged frame leads to: the buzzer output and the placement record request of the
// result reporter, and the test record log with its tone, each written record also going to
// the records database. One per station window or headless run; it is the frame step's reporter.

#include <filesystem>
#include <mutex>

#include "acquisition/FrameReporter.h"
#include "acquisition/Station.h"
#include "records/AlsaTone.h"
#include "records/RecordLog.h"
#include "records/ResultReporter.h"
#include "records/ScanBuffer.h"
#include "records/scanner/ScanTriggers.h"
#include "records/database/RecordDatabaseWriter.h"

namespace zx {

class StationOutputs : public FrameReporter {
public:
    // Sets itself as the station's reporter; `events` may be null. The records database is the
    // SQLite file `databaseFile`, feeding the line's server when the settings store names one.
    StationOutputs(Station& station, std::filesystem::path recordFolder, const std::filesystem::path& databaseFile,
                   StationEvents* events);
    ~StationOutputs() override;
    StationOutputs(const StationOutputs&) = delete;
    StationOutputs& operator=(const StationOutputs&) = delete;

    // The settings as the connection start-up has just loaded them.
    void ApplySettings(const StationSettings& settings, const PlacementSettings& placement);
    // A placement trigger changed while the station runs: from the next frame on.
    void ApplyPlacement(const PlacementSettings& placement) { reporter_.ApplyPlacement(placement); }

    // Scanner and record settings the scanner settings dialog has just stored.
    void ApplyScannerSettings(const ScannerSettings& settings);

    void ReportFrame(std::int32_t placementValue) override;
    bool ProductPresent(std::int32_t placementValue) const override {
        return reporter_.ProductPresent(placementValue);
    }
    void ControllerLost() override { reporter_.ControllerLost(); }
    void StationStopping() override { reporter_.StationStopping(); }

    RecordLog& Log() { return log_; }
    ScanBuffer& Scans() { return scans_; }
    ScanTriggers& Triggers() { return triggers_; }

private:
    Station& station_;
    RecordDatabaseWriter database_;  // before the log: it outlives the log's last record
    AlsaTone tone_;
    RecordLog log_;
    ScanBuffer scans_;
    ScanTriggers triggers_;
    ResultReporter reporter_;
    std::mutex placementMutex_;
    PlacementSettings placement_;  // as last loaded; guarded by placementMutex_
};

}  // namespace zx
