#pragma once
// What the station does with each judged frame (the last step of the acquisition pass, on the
// acquisition thread): it tells whether a product lies on the fixture, drives the bridge's
// result output (the buzzer) from the verdict, and asks for one test record per placement.
//
// A placement begins in the first frame whose placement value reaches Trigger; the grid's
// verdict counters start again from that frame. The record is asked for in the first frame of
// the placement whose verdict is stable by the buzzer's rule (StableFrameCnt repeats), so it
// carries the verdict the buzzer sounds for. A product taken away after a verdict but before it
// was stable (an intermittent node) is not a good panel: it gets a record asked for with
// kUnsettledPlacementTrigger, written as "FAIL"; the removal says so (settled false). A product
// that had no verdict at all, or whose controller was lost, gets none.
//
// Events: "output" {value} when the value written to the result output changes, "placement"
// {present, value} when a product is put down and {present, value, settled} when it is taken
// away (settled: its verdict became stable while it lay there). A lost controller ends the
// placement the same way (value −1: nothing was measured) and switches the output off; the
// first product judged after the reconnection is a new placement. The output goes off when
// the station stops, too.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "acquisition/FrameReporter.h"
#include "acquisition/StationEvents.h"
#include "device/bridge/CUSBChannel.h"
#include "grid/ColorGrid.h"
#include "params/PlacementSettings.h"
#include "records/RecordRequester.h"
#include "records/ScanBuffer.h"

namespace zx {

class ResultReporter : public FrameReporter {
  public:
    // Scanner connection types that ask for a record on placement; 255 is "none".
    static constexpr std::int32_t kConnectKeyboard = 0;
    static constexpr std::int32_t kConnectSerialPort = 1;

    // `events` may be null. Everything passed in must outlive the reporter.
    ResultReporter(grid::CColorGrid& grid, CUSBChannel& channel, RecordRequester& records,
                   ScanBuffer& scanBuffer, StationEvents* events);

    // The placement trigger and the scanner connection type. Safe from any thread; a frame
    // being reported finishes with the settings it started with.
    void ApplySettings(const PlacementSettings& placement, std::int32_t connectType);
    // The placement trigger alone (the placement trigger dialog), by the same rule.
    void ApplyPlacement(const PlacementSettings& placement);

    void ReportFrame(std::int32_t placementValue) override;
    bool ProductPresent(std::int32_t placementValue) const override;
    void ControllerLost() override;
    void StationStopping() override;

    // A record has been asked for the product on the fixture (placementRecorded).
    bool PlacementRecorded() const { return placementRecorded_.load(); }

  private:
    struct Settings {
        PlacementSettings placement;
        std::int32_t connectType = kConnectKeyboard;
    };

    Settings CurrentSettings() const;
    static bool Present(const Settings& settings, std::int32_t placementValue) {
        return placementValue >= settings.placement.Trigger;
    }
    void WriteOutput(std::uint8_t value);
    void BeginPlacement(std::int32_t placementValue);
    void EndPlacement(std::int32_t placementValue, std::int32_t connectType);
    static bool RecordsPlacements(std::int32_t connectType);
    void RequestPlacementRecord(std::int32_t connectType);

    grid::CColorGrid& grid_;
    CUSBChannel& channel_;
    RecordRequester& records_;
    ScanBuffer& scanBuffer_;
    StationEvents* events_;

    mutable std::mutex settingsMutex_;
    Settings settings_;  // guarded by settingsMutex_

    std::atomic<bool> placementRecorded_{false};
    // Acquisition thread only.
    bool productPresent_ = false;             // what was last announced
    bool placementSettled_ = false;           // the product on the fixture has had a stable verdict
    bool placementJudged_ = false;            // ... or any verdict at all
    std::optional<std::uint8_t> lastOutput_;  // empty: unknown (nothing written yet, or a write failed)
};

}  // namespace zx
