#include "app/CZentrix2Dlg.h"

namespace zx {

namespace {

constexpr int kRestoredWidth = 1024;  // the size the window takes when the operator un-maximises it
constexpr int kRestoredHeight = 768;

}  // namespace

CZentrix2Dlg::CZentrix2Dlg(const StartupOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("Zentrix2"));
    // A resizable top-level window with minimise and maximise buttons, not a fixed dialog box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(kRestoredWidth, kRestoredHeight);
}

}  // namespace zx
