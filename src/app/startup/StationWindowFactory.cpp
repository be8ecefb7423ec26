/*
 * Each create method builds the matching station window with the start-up options and hands it to
 * the caller, who owns it: CZentrix2Dlg, CTestTools or CRecoverTools.
 */
#include "app/startup/StationWindowFactory.h"

#include "app/window/CZentrix2Dlg.h"
#include "app/service/CRecoverTools.h"
#include "app/service/CTestTools.h"

namespace zx {

std::unique_ptr<QDialog> StationWindowFactory::createMainWindow(const StartupOptions& options) {
    return std::make_unique<CZentrix2Dlg>(options);
}

std::unique_ptr<QDialog> StationWindowFactory::createSelfTestTool(const StartupOptions& options) {
    return std::make_unique<CTestTools>(options);
}

std::unique_ptr<QDialog> StationWindowFactory::createRecoveryTool(const StartupOptions& options) {
    return std::make_unique<CRecoverTools>(options);
}

}  // namespace zx
