#pragma once
// Options given on the command line that the main window works with.

#include <QString>

namespace zx {

struct StartupOptions {
    // --simulate[=SCENARIO]: run on the in-process virtual devices instead of the station's hardware.
    bool simulate = false;
    QString scenarioFile;  // empty: the simulator's built-in scenario
};

}  // namespace zx
