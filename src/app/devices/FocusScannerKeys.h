#pragma once
// The scanner's focus path (keyboard mode "程序置顶有效"): the key presses of the main window and
// its children, as virtual-key codes with the character they type, go to the trigger logic first; TAB, ENTER, ESC and SPACE
// are swallowed there, so they never press a button or close the window. So do those of the
// non-modal windows the main window owns (the yield window), which stay open while the station
// tests. Modal dialogs (the settings dialogs) keep their keys.
//
// Each key press is seen once, at the widget it is first delivered to (the focus widget), not
// again on its way up to the parents.

#include <QObject>
#include <QPointer>
#include <cstdint>

class QKeyEvent;
class QWidget;

namespace zx {

class ScanTriggers;

class FocusScannerKeys : public QObject {
    Q_OBJECT

  public:
    // Installs itself on the application; `window` and `triggers` must outlive it.
    FocusScannerKeys(QWidget& window, ScanTriggers& triggers);
    ~FocusScannerKeys() override;

    // The virtual-key code of a Qt key press on a US keyboard: letters and digits as their upper
    // case character, keypad digits 0x60–0x69, shifted characters as the key they are on; 0 for
    // keys without a code here.
    static std::uint32_t VirtualKey(const QKeyEvent& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool StationWindow(const QWidget& widget) const;

    QWidget& window_;
    ScanTriggers& triggers_;
};

}  // namespace zx
