/*
 * Turns the process's arguments into a run mode, the startup options and at most one option error.
 * Arguments after the program name are read in order: the first one not starting with "--" picks
 * the run mode through runModeFor, --help and the two simulate forms set fields, and the first
 * unrecognised option is kept as the error while later faults are dropped.
 */
#include "app/CommandLine.h"

#include <optional>

namespace zx {

namespace {

const QString kOptionPrefix = QStringLiteral("--");
const QString kSimulate = QStringLiteral("--simulate");
const QString kSimulateWithScenario = QStringLiteral("--simulate=");

// No positional argument means the main window; any word other than the two known ones maps to
// UnknownParameter.
RunMode runModeFor(const std::optional<QString>& argument) {
    if (!argument) return RunMode::MainWindow;
    // Exact and case-sensitive: "Test" is not "test".
    if (*argument == QStringLiteral("test")) return RunMode::SelfTest;
    if (*argument == QStringLiteral("recover")) return RunMode::Recovery;
    return RunMode::UnknownParameter;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    std::optional<QString> runModeArgument;
    // Index 0 is the program itself and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(kOptionPrefix)) {
            // Only the first one decides; further arguments are ignored.
            if (!runModeArgument) runModeArgument = argument;
        } else if (argument == QStringLiteral("--help")) {
            result.helpRequested = true;
        } else if (argument == kSimulate) {
            result.options.simulate = true;
            // A plain --simulate after --simulate=FILE clears the scenario, so the last simulate
            // option decides it.
            result.options.scenarioFile.clear();
        } else if (argument.startsWith(kSimulateWithScenario)) {
            const QString scenario = argument.mid(kSimulateWithScenario.size());
            // An empty "--simulate=" still turns simulation on, but is recorded as the error only
            // if no earlier error is kept.
            if (scenario.isEmpty() && result.optionError.isEmpty())
                result.optionError = QStringLiteral("option --simulate= needs a scenario file");
            result.options.simulate = true;
            result.options.scenarioFile = scenario;
        } else if (result.optionError.isEmpty()) {
            // E.g. "--x recover test" gives the error "unknown option '--x'" and run mode
            // Recovery.
            result.optionError = QStringLiteral("unknown option '%1'").arg(argument);
        }
    }
    result.runMode = runModeFor(runModeArgument);
    return result;
}

QString usageText() {
    return QStringLiteral(
        "Usage: zentrix2 [test|recover] [--simulate[=SCENARIO]] [--help]\n"
        "\n"
        "Zentrix2 touch-panel test station.\n"
        "\n"
        "Run mode (the first argument that is not an option; case-sensitive):\n"
        "  (none)                 the main test window\n"
        "  test                   the tester self-test tool\n"
        "  recover                the generation switch and recovery tool\n"
        "Further arguments are ignored.\n"
        "\n"
        "Options:\n"
        "  --simulate[=SCENARIO]  run on the built-in simulator, optionally with a scenario file\n"
        "  --help                 print this help and exit\n");
}

}  // namespace zx
