#pragma once
// Creates the three windows start-up chooses from. Tests inject their own to watch the order in
// which windows are created, shown and destroyed.

#include <QDialog>
#include <memory>

#include "app/StartupOptions.h"

namespace zx {

class WindowFactory {
  public:
    virtual ~WindowFactory() = default;
    virtual std::unique_ptr<QDialog> createMainWindow(const StartupOptions& options) = 0;
    virtual std::unique_ptr<QDialog> createSelfTestTool(const StartupOptions& options) = 0;
    virtual std::unique_ptr<QDialog> createRecoveryTool(const StartupOptions& options) = 0;
};

}  // namespace zx
