/*
 * Handles each judged frame. It ties product presence, the grid's verdict, the bridge's result
 * output and record requests together. ReportFrame takes one settings snapshot, then reads the
 * verdict and counters under the grid lock, and detects when a product is put down or taken away
 * through BeginPlacement and EndPlacement. It then writes the output chosen by ResultOutputFor and
 * asks for a record once the verdict is stable. placementRecorded_ is atomic and allows one
 * placement record per placement; ControllerLost and StationStopping switch the output off.
 */
#include "records/ResultReporter.h"

#include <QLoggingCategory>
#include <QString>
#include <cstdio>
#include <string>

#include "device/bridge/BridgeProtocol.h"
#include "records/ResultOutputRule.h"

namespace zx {

namespace {

// The placement value of a placement that ends without a frame: the controller was lost.
constexpr std::int32_t kNothingMeasured = -1;

// The per-frame counter trace; off unless enabled (QT_LOGGING_RULES="zentrix2.frame.debug=true").
Q_LOGGING_CATEGORY(lcFrameTrace, "zentrix2.frame", QtWarningMsg)

void TraceCounters(std::int32_t pass, std::int32_t fail, std::int32_t stableFrameCnt) {
    // Returning early skips the formatting cost whenever the category's debug output is off.
    if (!lcFrameTrace().isDebugEnabled()) return;
    char line[160];
    std::snprintf(line, sizeof line,
                  "\r\n  grid.nColorGridCounter_Pass = %d, grid.nColorGridCounter_Fail = %d, "
                  "nOutputTriggerStableFrameCnt = %d",
                  pass, fail, stableFrameCnt);
    qCDebug(lcFrameTrace).noquote() << QString::fromUtf8(line);
}

}  // namespace

ResultReporter::ResultReporter(grid::CColorGrid& grid, CUSBChannel& channel, RecordRequester& records,
                               ScanBuffer& scanBuffer, StationEvents* events)
    : grid_(grid), channel_(channel), records_(records), scanBuffer_(scanBuffer), events_(events) {}

void ResultReporter::ApplySettings(const PlacementSettings& placement, std::int32_t connectType) {
    std::lock_guard lock(settingsMutex_);
    // ApplySettings replaces the connection type as well, while ApplyPlacement keeps it.
    settings_ = Settings{placement, connectType};
}

void ResultReporter::ApplyPlacement(const PlacementSettings& placement) {
    std::lock_guard lock(settingsMutex_);
    settings_.placement = placement;
}

ResultReporter::Settings ResultReporter::CurrentSettings() const {
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void ResultReporter::ReportFrame(std::int32_t placementValue) {
    // A single copy keeps the whole frame on one consistent set of settings, even if they change
    // while the frame runs.
    const Settings settings = CurrentSettings();
    const bool present = Present(settings, placementValue);
    // This is true only on the first present frame after an absent one.
    const bool placed = present && !productPresent_;
    std::string verdict;
    std::int32_t pass = 0;
    std::int32_t fail = 0;
    {
        const auto guard = grid_.Lock();  // verdict and counters of the same frame
        if (placed) {
            // The verdicts of an empty fixture say nothing about the product just put down:
            // its first frame starts a new run, so only its own frames can make it stable.
            grid_.SetPassCounter(0);
            grid_.SetFailCounter(0);
        }
        // The counters are read after the reset. A placement's first frame therefore sees pass 0
        // and fail 0, and it is stable only when StableFrameCnt is 0 or less.
        verdict = grid_.GetVerdict();
        pass = grid_.GetPassCounter();
        fail = grid_.GetFailCounter();
    }
    TraceCounters(pass, fail, settings.placement.StableFrameCnt);

    if (!present) {
        // Clearing placementRecorded_ on absence lets the next placement be recorded.
        if (productPresent_) EndPlacement(placementValue, settings.connectType);
        WriteOutput(0);
        placementRecorded_.store(false);
        return;
    }
    if (placed) BeginPlacement(placementValue);
    // A frame without a verdict leaves the output and placementJudged_ unchanged.
    if (verdict != "PASS" && verdict != "FAIL") return;
    placementJudged_ = true;

    const auto output =
        ResultOutputFor(verdict, channel_.outputOptions(), pass, fail, settings.placement.StableFrameCnt);
    if (output) WriteOutput(*output);
    // The record states the verdict the buzzer acts on, never an unsettled one.
    if (!VerdictStable(verdict, pass, fail, settings.placement.StableFrameCnt)) return;
    placementSettled_ = true;
    // This runs on every stable frame, but placementRecorded_ ensures that only the first one
    // sends a request.
    RequestPlacementRecord(settings.connectType);
}

bool ResultReporter::ProductPresent(std::int32_t placementValue) const {
    return Present(CurrentSettings(), placementValue);
}

void ResultReporter::ControllerLost() {
    // Passing kNothingMeasured stops EndPlacement from recording an unsettled FAIL for a lost
    // controller.
    if (productPresent_) EndPlacement(kNothingMeasured, CurrentSettings().connectType);
    placementRecorded_.store(false);
    WriteOutput(0);
}

void ResultReporter::StationStopping() { WriteOutput(0); }

void ResultReporter::WriteOutput(std::uint8_t value) {
    if (channel_.setResultOutput(value) != bridge::result::kOk) {
        // Forgetting the last value makes the next successful write emit an event, even when it
        // writes the same value.
        lastOutput_.reset();
        return;
    }
    // The event is emitted only when the output value changes.
    if (lastOutput_ == value) return;
    lastOutput_ = value;
    if (events_) events_->Emit(MakeEvent<"output">({{"value", value}}));
}

void ResultReporter::BeginPlacement(std::int32_t placementValue) {
    productPresent_ = true;
    placementSettled_ = false;
    placementJudged_ = false;
    if (events_) events_->Emit(MakeEvent<"placement">({{"present", true}, {"value", placementValue}}));
}

void ResultReporter::EndPlacement(std::int32_t placementValue, std::int32_t connectType) {
    productPresent_ = false;
    if (events_) {
        events_->Emit(MakeEvent<"placement">(
            {{"present", false}, {"value", placementValue}, {"settled", placementSettled_}}));
    }
    // The FAIL record is written only when the placement never settled, got at least one verdict
    // and did not end through a lost controller, the connection type records placements, and
    // nothing has been recorded yet.
    if (!placementSettled_ && placementJudged_ && placementValue != kNothingMeasured &&
        RecordsPlacements(connectType) && !placementRecorded_.load()) {
        qCWarning(lcFrameTrace) << "product removed before its verdict was stable: recorded as FAIL";
        records_.RequestRecord({}, kUnsettledPlacementTrigger);
        scanBuffer_.Clear();
    }
}

bool ResultReporter::RecordsPlacements(std::int32_t connectType) {
    // Only the keyboard and serial-port connection types record placements.
    return connectType == kConnectKeyboard || connectType == kConnectSerialPort;
}

void ResultReporter::RequestPlacementRecord(std::int32_t connectType) {
    if (!RecordsPlacements(connectType)) return;
    if (!placementRecorded_.load()) {
        records_.RequestRecord({}, kPlacementTrigger);
        scanBuffer_.Clear();
    }
    // This stays true until the product is taken away or the controller is lost.
    placementRecorded_.store(true);
}

}  // namespace zx
