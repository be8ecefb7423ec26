#pragma once
// Exit status of the zentrix2 process, for scripts and tests that start it.

namespace zx {

enum ExitCode : int {
    kExitOk = 0,              // the window was closed, or --help; --check-update: up to date or downloaded
    kExitUpdateFailed = 1,    // --check-update: the check or the download failed
    kExitFailure = 1,         // import-records: a folder or the records database could not be used
    kExitUsageError = 2,      // unknown option or unknown run-mode argument
    kExitAlreadyRunning = 3,  // another instance runs; nothing was opened
    kExitResourcesExhausted = 4,  // the station ran out of memory or threads and stopped (window or --headless)
    kExitConfigurationRefused = 5,  // the controller's configuration was refused: nothing was tested (window or --headless)
};

}  // namespace zx
