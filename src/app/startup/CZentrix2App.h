#pragma once
// Process start-up: warnings, the single-instance rule, and the one window this run shows.

#include <QString>

#include "app/startup/CommandLine.h"
#include "app/OperatorMessages.h"
#include "app/startup/SingleInstanceGuard.h"
#include "app/startup/WindowFactory.h"

namespace zx {

class CZentrix2App {
  public:
    CZentrix2App(OperatorMessages& messages, WindowFactory& windows, const QStringList& instanceLockPaths);

    // Shows the window chosen by the command line modally and returns the process's exit code once it
    // has closed. The run mode is fixed for the life of the process. Help and option errors are
    // handled before a display is needed, so `commandLine` carries neither.
    int run(const CommandLine& commandLine);

  private:
    void warnAboutOldSystem();
    bool acquireInstanceLock();

    OperatorMessages& messages_;
    WindowFactory& windows_;
    SingleInstanceGuard instance_;  // held until the process ends
};

}  // namespace zx
