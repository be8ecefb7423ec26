#pragma once
// What the command line asks for. The first argument that is not an option chooses the window;
// options ("--" prefix) never count as that argument.

#include <QString>
#include <QStringList>

#include "app/StartupOptions.h"

namespace zx {

enum class RunMode {
    MainWindow,        // no run-mode argument
    SelfTest,          // "test"
    Recovery,          // "recover"
    ImportRecords,     // "import-records": record folders into the records database, no window
    Report,            // "report": the shift report of the records database as HTML, no window
    UnknownParameter,  // anything else: error message, no window
};

struct CommandLine {
    RunMode runMode = RunMode::MainWindow;
    StartupOptions options;
    bool helpRequested = false;
    bool versionRequested = false;  // --version
    QString optionError;  // not empty: an unknown or malformed option, described for the user
};

// `arguments` starts with the program path, like argv.
CommandLine parseCommandLine(const QStringList& arguments);

QString usageText();

}  // namespace zx
