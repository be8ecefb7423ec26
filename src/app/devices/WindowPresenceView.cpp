/*
 * Turns each presence call into a closure queued on the window's event loop. The actions run on
 * the window's thread, and the caller returns at once.
 */
#include "app/devices/WindowPresenceView.h"

#include <QMetaObject>
#include <QObject>

namespace zx {

namespace {
constexpr const char* kTitleConnected = "Zentrix2 - 设备已连接";
}  // namespace

void WindowPresenceView::Post(std::function<void()> work) {
    QMetaObject::invokeMethod(&window_, std::move(work), Qt::QueuedConnection);
}

void WindowPresenceView::SetTitle(const std::string& title) {
    // Only whether the title equals kTitleConnected reaches the window; any other title counts as
    // not connected.
    const bool connected = title == kTitleConnected;
    Post([this, connected] { actions_.setConnectionTitle(connected); });
}

void WindowPresenceView::RepaintGrid() {
    Post([this] { actions_.repaintGrid(); });
}

void WindowPresenceView::ShowDisconnectedStatus() {
    Post([this] { actions_.showDisconnected(); });
}

void WindowPresenceView::GreyDeviceMenus() {
    Post([this] { actions_.greyDeviceMenus(); });
}

void WindowPresenceView::ShowWarning(const std::string& text) {
    Post([this, text] { actions_.showWarning(text); });
}

}  // namespace zx
