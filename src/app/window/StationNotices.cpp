#include "app/window/StationNotices.h"

namespace zx {

void StationNotices::ConfigurationRefused(const std::string& message) {
    emit configurationRefused(QString::fromStdString(message));
}

void StationNotices::ConnectionReady(const ControllerDevice&) { emit connectionReady(); }

void StationNotices::SettingsLoaded(const StationSettings& settings, const PlacementSettings& placement) {
    if (settingsHandler_) settingsHandler_(settings, placement);
    emit screenLimitsEnabled(settings.screenLimits.ScreenThresholdEnable != 0);
}

void StationNotices::RepaintGrid() {
    if (!repaintQueued_.exchange(true)) emit repaintRequested();
}

void StationNotices::StoreFailed(const SettingsStoreFailure& failure) {
    emit settingsStoreFailed(QString::fromStdString(failure.OneLine()));
}

void StationNotices::Emit(const nlohmann::json& event) {
    const std::string name = event.value("event", "");
    if (name == "record") recordsFailing_ = false;
    if (name == "output") emit resultOutput(event.value("value", 0) != 0);
    // A product taken away while its verdict still flipped (not one whose controller was lost):
    // the operator sees it until a product settles again.
    if (name == "placement" && !event.value("present", true) && event.value("value", 0) >= 0)
        emit placementSettled(event.value("settled", true));
    if (name == "database") emit databaseWorksAgain();
    if (name != "error") return;
    // The records database waits for the server or the disk; the line goes on: the status bar
    // says so, not a box that stops the operator.
    if (event.value("source", "") == "database") {
        emit databaseFailed(QString::fromStdString(event.value("message", "")).replace('\n', QStringLiteral("：")));
        return;
    }
    // A folder that cannot take records fails every one of them: one box for the run, not a
    // stack of them, until a record is written again.
    if (event.value("source", "") == "record" && recordsFailing_.exchange(true)) return;
    emit stationError(QString::fromStdString(event.value("message", "")));
}

}  // namespace zx
