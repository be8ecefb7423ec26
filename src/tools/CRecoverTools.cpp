#include "tools/CRecoverTools.h"

#include "tools/TesterCaption.h"

namespace zx {

namespace {

// Room for the firmware identity line and the two generation buttons.
constexpr int kInitialWidth = 480;
constexpr int kInitialHeight = 240;

}  // namespace

CRecoverTools::CRecoverTools(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("142"));
    setWindowTitle(QString::fromUtf8(kTesterCaptionNoDevice));
    resize(kInitialWidth, kInitialHeight);
}

}  // namespace zx
