#pragma once
// The main window as the device presence handling shows itself: title, repaint, disconnected
// status, greyed menus and warnings. Calls come from the window thread and from the countdown
// thread; each is queued to the window and never waits for it.

#include <functional>
#include <string>

#include "acquisition/PresenceView.h"

class QObject;

namespace zx {

class WindowPresenceView : public PresenceView {
public:
    struct Actions {
        std::function<void(bool connected)> setConnectionTitle;
        std::function<void()> repaintGrid;
        std::function<void()> showDisconnected;
        std::function<void()> greyDeviceMenus;
        std::function<void(const std::string&)> showWarning;
    };

    // `window` receives the queued calls; they are dropped once it is gone.
    WindowPresenceView(QObject& window, Actions actions) : window_(window), actions_(std::move(actions)) {}

    void SetTitle(const std::string& title) override;
    void RepaintGrid() override;
    void ShowDisconnectedStatus() override;
    void GreyDeviceMenus() override;
    // The scanner's keyboard hook arrives with the scanner input; nothing to start yet.
    void ConnectionStarting() override {}
    void ShowWarning(const std::string& text) override;

private:
    void Post(std::function<void()> work);

    QObject& window_;
    Actions actions_;
};

}  // namespace zx
