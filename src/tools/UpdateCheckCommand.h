#pragma once
// "软件升级(P)" in the main window: the update check on a worker thread while the window shows a
// progress dialog with the bytes received and a cancel button. The messages reach the operator
// through `show` on the window thread, in order, and the check waits until each one has been
// acknowledged, so the new-version message is read before the download starts.

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "tools/UpdateCheck.h"

class QWidget;

namespace zx {

class UpdateCheckCommand {
  public:
    using Show = std::function<void(const QString& message)>;

    UpdateCheckCommand(QWidget* window, Show show);

    // Returns when the check has ended. The progress dialog is application-modal: the window
    // repaints, but takes no commands meanwhile.
    UpdateCheck::Outcome Run(const std::string& server, const std::filesystem::path& folder);

  private:
    QWidget* window_;
    Show show_;
};

}  // namespace zx
