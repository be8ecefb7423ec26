#include "app/devices/FocusScannerKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "device/scanner/UsKeyboard.h"
#include "device/scanner/VirtualKeys.h"
#include "records/scanner/ScanTriggers.h"

namespace zx {

FocusScannerKeys::FocusScannerKeys(QWidget& window, ScanTriggers& triggers)
    : window_(window), triggers_(triggers) {
    qApp->installEventFilter(this);
}

FocusScannerKeys::~FocusScannerKeys() {
    qApp->removeEventFilter(this);
}

std::uint32_t FocusScannerKeys::VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    if ((event.modifiers() & Qt::KeypadModifier) != 0 && key >= Qt::Key_0 && key <= Qt::Key_9)
        return vk::kNumpad0 + static_cast<std::uint32_t>(key - Qt::Key_0);
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::kReturn;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return vk::kTab;
        case Qt::Key_Escape:
            return vk::kEscape;
        default:
            break;
    }
    // Qt names the other printable keys by the (upper case) character they type.
    if (key >= 0x20 && key <= 0x7E) {
        if (const std::optional<ScannerKey> usKey = UsKeyForCharacter(static_cast<char>(key)))
            return usKey->virtualKey;
    }
    return 0;
}

// The main window, and the windows it keeps open beside itself while the station tests (the
// yield window): a scan while the operator looks at one of them still reaches the station. A
// modal dialog keeps its keys.
bool FocusScannerKeys::StationWindow(const QWidget& widget) const {
    const QWidget* top = widget.window();
    if (top == &window_) return true;
    const QWidget* owner = top->parentWidget();
    return owner != nullptr && owner->window() == &window_ && !top->isModal();
}

bool FocusScannerKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // The first receiver only: the focus widget, or the active window when nothing has focus.
    QWidget* first =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
    if (watched != first || first == nullptr || !StationWindow(*first)) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    const std::uint32_t virtualKey = VirtualKey(key);
    // The character the key types in the desktop's layout, as the scanner meant it.
    std::optional<char> character;
    if (key.text().size() == 1 && key.text()[0].unicode() < 0x80) character = key.text()[0].toLatin1();
    return (virtualKey != 0 || character) && triggers_.OnFocusKeyDown(virtualKey, character);
}

}  // namespace zx
