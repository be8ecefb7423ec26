#include "tools/CTestTools.h"

#include "tools/TesterCaption.h"

namespace zx {

namespace {

// Room for the node grid above the buttons, the report log and the fixture check box.
constexpr int kInitialWidth = 900;
constexpr int kInitialHeight = 700;

}  // namespace

CTestTools::CTestTools(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("141"));
    setWindowTitle(QString::fromUtf8(kTesterCaptionNoDevice));
    resize(kInitialWidth, kInitialHeight);
}

}  // namespace zx
