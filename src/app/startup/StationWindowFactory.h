/*
 * The WindowFactory that start-up uses outside tests; it is final, and each of its three overrides
 * returns a new window owned by the caller.
 */
#pragma once
// The station's real windows.

#include "app/startup/WindowFactory.h"

namespace zx {

class StationWindowFactory final : public WindowFactory {
  public:
    std::unique_ptr<QDialog> createMainWindow(const StartupOptions& options) override;
    std::unique_ptr<QDialog> createSelfTestTool(const StartupOptions& options) override;
    std::unique_ptr<QDialog> createRecoveryTool(const StartupOptions& options) override;
};

}  // namespace zx
