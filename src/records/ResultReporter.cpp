#include "records/ResultReporter.h"

#include <QLoggingCategory>
#include <QString>
#include <cstdio>
#include <string>

#include "device/bridge/BridgeProtocol.h"
#include "records/ResultOutputRule.h"

namespace zx {

namespace {

// The per-frame counter trace; off unless enabled (QT_LOGGING_RULES="zentrix2.frame.debug=true").
Q_LOGGING_CATEGORY(lcFrameTrace, "zentrix2.frame", QtWarningMsg)

void TraceCounters(std::int32_t pass, std::int32_t fail, std::int32_t stableFrameCnt) {
    if (!lcFrameTrace().isDebugEnabled()) return;
    char line[160];
    std::snprintf(line, sizeof line,
                  "\r\n  grid.nColorGridCounter_Pass = %d, grid.nColorGridCounter_Fail = %d, "
                  "nOutputTriggerStableFrameCnt = %d",
                  pass, fail, stableFrameCnt);
    qCDebug(lcFrameTrace).noquote() << QString::fromUtf8(line);
}

}  // namespace

ResultReporter::ResultReporter(const grid::CColorGrid& grid, CUSBChannel& channel, RecordRequester& records,
                               ScanBuffer& scanBuffer, StationEvents* events)
    : grid_(grid), channel_(channel), records_(records), scanBuffer_(scanBuffer), events_(events) {}

void ResultReporter::ApplySettings(const PlacementSettings& placement, std::int32_t connectType) {
    std::lock_guard lock(settingsMutex_);
    settings_ = Settings{placement, connectType};
}

ResultReporter::Settings ResultReporter::CurrentSettings() const {
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void ResultReporter::ReportFrame(std::int32_t placementValue) {
    const Settings settings = CurrentSettings();
    std::string verdict;
    std::int32_t pass = 0;
    std::int32_t fail = 0;
    {
        const auto guard = grid_.Lock();  // verdict and counters of the same frame
        verdict = grid_.GetVerdict();
        pass = grid_.GetPassCounter();
        fail = grid_.GetFailCounter();
    }
    TraceCounters(pass, fail, settings.placement.StableFrameCnt);

    if (placementValue < settings.placement.Trigger) {
        AnnouncePlacement(false, placementValue);
        WriteOutput(0);
        placementRecorded_.store(false);
        return;
    }
    AnnouncePlacement(true, placementValue);
    if (verdict != "PASS" && verdict != "FAIL") return;

    const auto output =
        ResultOutputFor(verdict, channel_.outputOptions(), pass, fail, settings.placement.StableFrameCnt);
    if (output) WriteOutput(*output);
    RequestPlacementRecord(settings.connectType);
}

void ResultReporter::WriteOutput(std::uint8_t value) {
    if (channel_.setResultOutput(value) != bridge::result::kOk) {
        lastOutput_.reset();
        return;
    }
    if (lastOutput_ == value) return;
    lastOutput_ = value;
    if (events_) events_->Emit(MakeEvent("output", {{"value", value}}));
}

void ResultReporter::AnnouncePlacement(bool present, std::int32_t placementValue) {
    if (present == productPresent_) return;
    productPresent_ = present;
    if (events_) events_->Emit(MakeEvent("placement", {{"present", present}, {"value", placementValue}}));
}

void ResultReporter::RequestPlacementRecord(std::int32_t connectType) {
    if (connectType != kConnectKeyboard && connectType != kConnectSerialPort) return;
    if (!placementRecorded_.load()) {
        records_.RequestRecord({}, kPlacementTrigger);
        scanBuffer_.Clear();
    }
    placementRecorded_.store(true);
}

}  // namespace zx
