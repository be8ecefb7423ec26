/*
 * Creates the real windows as caller-owned dialogs: the main window with the given startup
 * options, and the self-test and recovery tools, which take none.
 */
#include "app/StationWindowFactory.h"

#include "app/CZentrix2Dlg.h"
#include "tools/CRecoverTools.h"
#include "tools/CTestTools.h"

namespace zx {

std::unique_ptr<QDialog> StationWindowFactory::createMainWindow(const StartupOptions& options) {
    return std::make_unique<CZentrix2Dlg>(options);
}

std::unique_ptr<QDialog> StationWindowFactory::createSelfTestTool() {
    return std::make_unique<CTestTools>();
}

std::unique_ptr<QDialog> StationWindowFactory::createRecoveryTool() {
    return std::make_unique<CRecoverTools>();
}

}  // namespace zx
