#pragma once
// Everything the running station tells the main window, turned into Qt signals that reach the
// window's thread queued. The station calls in from its own threads (device initialisation,
// grid reset, acquisition, USB receive loop) and never waits for the window.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

#include "acquisition/StartupView.h"
#include "acquisition/StationEvents.h"
#include "device/controller/TransportListener.h"
#include "grid/GridListener.h"
#include "params/SettingsStoreListener.h"

namespace zx {

class StationNotices final : public QObject,
                             public StartupView,
                             public grid::GridListener,
                             public TransportListener,
                             public StationEvents,
                             public SettingsStoreListener {
    Q_OBJECT

public:
    using SettingsHandler = std::function<void(const StationSettings&, const PlacementSettings&)>;

    explicit StationNotices(QObject* parent = nullptr) : QObject(parent) {}

    // Runs on the station's thread when settings are loaded, before the window hears of them,
    // so that the first frame is already reported with them. Set before the station starts.
    void SetSettingsHandler(SettingsHandler handler) { settingsHandler_ = std::move(handler); }
    // The window calls this when it handles repaintRequested.
    void RepaintHandled() { repaintQueued_ = false; }

    // StartupView
    void ConfigurationRefused(const std::string& message) override;
    void ConnectionReady(const ControllerDevice& device) override;
    void SettingsLoaded(const StationSettings& settings, const PlacementSettings& placement) override;
    void RepaintGrid() override;

    // GridListener
    void OnLimitShow(int lParam) override { emit limitShow(lParam); }
    void OnLimitShow2(int lParam) override { emit limitShow2(lParam); }
    void OnVerdictChanged(const std::string&) override {}  // WM_GRID_VERDICT: no effect

    // TransportListener
    void onStreamPacket(int, int) override {}  // UM_STREAM_PACKET: no effect
    void onLinkError(int status) override { emit linkError(status); }

    // StationEvents: the window shows errors (of a run of records that fail, the first); the
    // rest is for headless runs.
    void Emit(const nlohmann::json& event) override;

    // SettingsStoreListener: the status bar shows a store that fails until it works again.
    void StoreFailed(const SettingsStoreFailure& failure) override;
    void StoreWorksAgain() override { emit settingsStoreWorksAgain(); }

signals:
    void configurationRefused(const QString& message);
    void connectionReady();
    void screenLimitsEnabled(bool enabled);
    void repaintRequested();
    void limitShow(int lParam);
    void limitShow2(int lParam);
    void linkError(int status);
    void stationError(const QString& message);
    // The bridge's result output (the buzzer) was switched on or off.
    void resultOutput(bool on);
    // A product was taken away: `settled` false when its verdict never became stable.
    void placementSettled(bool settled);
    void settingsStoreFailed(const QString& message);
    void settingsStoreWorksAgain();
    // The station ran out of memory or threads (ResourceExhaustion): it must end.
    void resourcesExhausted(const QString& message);
    // The records database cannot be written (one line), and it works again.
    void databaseFailed(const QString& message);
    void databaseWorksAgain();

private:
    SettingsHandler settingsHandler_;
    // One repaint waits in the window's queue at a time, however fast frames come.
    std::atomic<bool> repaintQueued_{false};
    std::atomic<bool> recordsFailing_{false};  // a record failed and none was written since
};

}  // namespace zx
