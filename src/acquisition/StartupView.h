#pragma once
// What the connection start-up shows: the main window in the station, events in headless mode.
// Called on the device-initialisation and grid-reset threads; implementations queue work for
// their own thread where they need to.

#include <string>

#include "params/PlacementSettings.h"
#include "params/StationSettings.h"

namespace zx {

class ControllerDevice;

class StartupView {
public:
    virtual ~StartupView() = default;
    // The controller's configuration failed its check. The text already ends with
    // ",本程序即将退出！"; the station ends with exit code 0 once the operator has seen it.
    virtual void ConfigurationRefused(const std::string& message) = 0;
    // The grid is shaped: status "设备已连接", the menus enabled.
    virtual void ConnectionReady(const ControllerDevice& device) = 0;
    // The station settings have been (re)loaded from the store.
    virtual void SettingsLoaded(const StationSettings& settings, const PlacementSettings& placement) = 0;
    virtual void RepaintGrid() = 0;
};

}  // namespace zx
