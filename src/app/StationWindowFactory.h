/*
 * Declares the WindowFactory that returns the station's real main window, self-test tool and
 * recovery tool.
 */
#pragma once
// The station's real windows.

#include "app/WindowFactory.h"

namespace zx {

class StationWindowFactory final : public WindowFactory {
  public:
    std::unique_ptr<QDialog> createMainWindow(const StartupOptions& options) override;
    std::unique_ptr<QDialog> createSelfTestTool() override;
    std::unique_ptr<QDialog> createRecoveryTool() override;
};

}  // namespace zx
