#pragma once
// What the device presence handling shows: the main window in the station, events in headless
// mode. Called on the window thread (device changes, UM_CONTROLLER_REMOVED, UM_LINK_ERROR,
// start-up) and on the countdown thread; implementations queue work for their own thread where
// they need to, and never make the caller wait for it.

#include <string>

namespace zx {

class PresenceView {
public:
    virtual ~PresenceView() = default;
    // The window title: "Zentrix2 - 设备已连接" or "Zentrix2 - 设备未连接".
    virtual void SetTitle(const std::string& title) = 0;
    // The grid changed (banner, size, hidden nodes): repaint it.
    virtual void RepaintGrid() = 0;
    // Status pane 0 shows "设备未连接"; the other panes go back to their disconnected state.
    virtual void ShowDisconnectedStatus() = 0;
    // Greys the first three top-level menus (File, Edit, Tools). The connection start-up
    // enables them again (StartupView::ConnectionReady).
    virtual void GreyDeviceMenus() = 0;
    // Start connection began a device initialisation: start the keyboard-hook thread of the
    // scanner input (a start while it runs does nothing).
    virtual void ConnectionStarting() = 0;
    // A warning for the operator (message box with a warning icon, default caption).
    virtual void ShowWarning(const std::string& text) = 0;
};

}  // namespace zx
