/*
 * Turns the program's arguments into a CommandLine: the run mode from the first argument that is
 * not an option, StartupOptions from the `--` options, and the help and version flags. Parsing
 * never stops at a bad option. fail keeps only the first message, so later mistakes are still
 * consumed but not reported. Requirements that depend on the mode (import folders, report file,
 * headless recovery generation) are checked after the loop, once the mode is known. usageText is
 * the matching help text.
 */
#include "app/startup/CommandLine.h"

#include <optional>

namespace zx {

namespace {

// Only arguments starting with "--" are options; "-x" or a lone "-" counts as a run-mode word or a
// further argument.
const QString kOptionPrefix = QStringLiteral("--");
const QString kSimulate = QStringLiteral("--simulate");
// Tested after the exact match with kSimulate, so a bare "--simulate" never reaches this prefix
// test.
const QString kSimulateWithScenario = QStringLiteral("--simulate=");

// No non-option argument means the main window. Any other word, such as "tests", gives
// UnknownParameter rather than an option error.
RunMode runModeFor(const std::optional<QString>& argument) {
    if (!argument) return RunMode::MainWindow;
    // Exact and case-sensitive: "Test" is not "test".
    if (*argument == QStringLiteral("test")) return RunMode::SelfTest;
    if (*argument == QStringLiteral("recover")) return RunMode::Recovery;
    if (*argument == QStringLiteral("import-records")) return RunMode::ImportRecords;
    if (*argument == QStringLiteral("report")) return RunMode::Report;
    return RunMode::UnknownParameter;
}

// "--name=VALUE" or "--name VALUE"; advances i over a separate value.
std::optional<QString> optionValue(const QStringList& arguments, qsizetype& i, const QString& name) {
    const QString& argument = arguments[i];
    // Example: "--seconds=5" yields "5"; "--seconds=" yields an empty string, which the callers
    // treat like a missing value.
    if (argument.startsWith(name + QLatin1Char('='))) return argument.mid(name.size() + 1);
    // Example: {"--seconds", "5"} yields "5" and leaves i on "5", so the loop's ++i skips it. A
    // name given as the last argument yields nullopt and consumes nothing.
    if (argument == name && i + 1 < arguments.size()) return arguments[++i];
    return std::nullopt;
}

bool isValueOption(const QString& argument, const QString& name) {
    // Matches the bare name or name followed by '=', but not a longer name with the same start:
    // "--dbx" is not "--db".
    return argument == name || argument.startsWith(name + QLatin1Char('='));
}

// The records database tools' options: a text that must not be empty.
struct TextOption {
    const char* name;
    // A member pointer, so one parsing branch can fill any of these QString options.
    QString StartupOptions::*field;
    const char* needs;
};
const TextOption kTextOptions[] = {
    {"--db", &StartupOptions::database, "an SQLite file or a connection string"},
    {"--station", &StartupOptions::station, "a name"},
    {"--since", &StartupOptions::since, "a time"},
    {"--until", &StartupOptions::until, "a time"},
    {"--model", &StartupOptions::model, "a product model"},
    {"--out", &StartupOptions::reportFile, "a file"},
};

const TextOption* textOptionFor(const QString& argument) {
    // isValueOption needs the exact name or name followed by '=', and the names all differ, so at
    // most one entry matches.
    for (const TextOption& option : kTextOptions)
        if (isValueOption(argument, QLatin1String(option.name))) return &option;
    return nullptr;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    std::optional<QString> runModeArgument;
    QStringList furtherArguments;
    // Keeps only the first message: "--frames=0 --bogus" reports the --frames error.
    const auto fail = [&result](const QString& message) {
        if (result.optionError.isEmpty()) result.optionError = message;
    };
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(kOptionPrefix)) {
            // Only the first one decides; further arguments are ignored, except import-records'
            // folders.
            if (!runModeArgument)
                runModeArgument = argument;
            else
                furtherArguments << argument;
        } else if (argument == QStringLiteral("--help")) {
            result.helpRequested = true;
        } else if (argument == QStringLiteral("--version")) {
            result.versionRequested = true;
        } else if (argument == kSimulate) {
            // A bare --simulate clears a scenario that an earlier --simulate=FILE set, so the last
            // of them wins.
            result.options.simulate = true;
            result.options.scenarioFile.clear();
        } else if (argument.startsWith(kSimulateWithScenario)) {
            const QString scenario = argument.mid(kSimulateWithScenario.size());
            // An empty scenario is an error under the same first-message rule, but simulation is
            // still switched on.
            if (scenario.isEmpty() && result.optionError.isEmpty())
                result.optionError = QStringLiteral("option --simulate= needs a scenario file");
            result.options.simulate = true;
            result.options.scenarioFile = scenario;
        } else if (argument == QStringLiteral("--headless")) {
            result.options.headless = true;
        } else if (isValueOption(argument, QStringLiteral("--frames"))) {
            bool ok = false;
            const auto value = optionValue(arguments, i, QStringLiteral("--frames"));
            // A missing value or text like "10x" leaves ok false. Non-positive counts share the
            // same message, and frames keeps 0 or the parsed value.
            result.options.frames = value ? value->toLongLong(&ok) : 0;
            if (!ok || result.options.frames <= 0) fail(QStringLiteral("option --frames needs a positive number"));
        } else if (isValueOption(argument, QStringLiteral("--seconds"))) {
            bool ok = false;
            const auto value = optionValue(arguments, i, QStringLiteral("--seconds"));
            result.options.seconds = value ? value->toDouble(&ok) : 0;
            // The negated comparison also rejects NaN, which a plain seconds <= 0 test would let
            // through.
            if (!ok || !(result.options.seconds > 0)) fail(QStringLiteral("option --seconds needs a positive number"));
        } else if (argument == QStringLiteral("--difference")) {
            result.options.difference = true;
        } else if (argument == QStringLiteral("--check-update")) {
            result.options.checkUpdate = true;
        } else if (isValueOption(argument, QStringLiteral("--update-server"))) {
            const auto value = optionValue(arguments, i, QStringLiteral("--update-server"));
            result.options.updateServer = value.value_or(QString());
            if (result.options.updateServer.isEmpty()) fail(QStringLiteral("option --update-server needs HOST[:PORT]"));
        } else if (isValueOption(argument, QStringLiteral("--params"))) {
            const auto value = optionValue(arguments, i, QStringLiteral("--params"));
            result.options.parametersFile = value.value_or(QString());
            if (result.options.parametersFile.isEmpty()) fail(QStringLiteral("option --params needs a parameter file"));
        } else if (isValueOption(argument, QStringLiteral("--generation"))) {
            const auto value = optionValue(arguments, i, QStringLiteral("--generation"));
            result.options.generation = value.value_or(QString());
            // Case-sensitive: "Old" is refused.
            if (result.options.generation != QStringLiteral("old") && result.options.generation != QStringLiteral("new"))
                fail(QStringLiteral("option --generation needs old or new"));
        } else if (isValueOption(argument, QStringLiteral("--sim-dir"))) {
            const auto value = optionValue(arguments, i, QStringLiteral("--sim-dir"));
            result.options.simulationFolder = value.value_or(QString());
            if (result.options.simulationFolder.isEmpty()) fail(QStringLiteral("option --sim-dir needs a folder"));
        } else if (const TextOption* option = textOptionFor(argument)) {
            // Writes through the table's member pointer, so "--model=X" fills options.model.
            QString& value = result.options.*(option->field);
            value = optionValue(arguments, i, QLatin1String(option->name)).value_or(QString());
            // Example message: "option --out needs a file".
            if (value.isEmpty()) fail(QStringLiteral("option %1 needs %2").arg(option->name, option->needs));
        } else {
            // Parsing goes on after an unknown option, so the run mode is still found.
            fail(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    // Decided after the loop, so options may come before or after the mode word.
    result.runMode = runModeFor(runModeArgument);
    if (result.runMode == RunMode::ImportRecords) {
        // The folders are stored even when there are none, alongside the error.
        result.options.importFolders = furtherArguments;
        if (furtherArguments.isEmpty()) fail(QStringLiteral("import-records needs at least one record folder"));
    }
    if (result.runMode == RunMode::Report && result.options.reportFile.isEmpty())
        fail(QStringLiteral("report needs --out=FILE"));
    // Only headless recovery needs a generation; the windowed recover mode does not.
    if (result.runMode == RunMode::Recovery && result.options.headless && result.options.generation.isEmpty())
        fail(QStringLiteral("recover --headless needs --generation=old or --generation=new"));
    return result;
}

// A fixed text with nothing filled in; the caller decides where it is printed.
QString usageText() {
    return QStringLiteral(
        "Usage: zentrix2 [test|recover] [--simulate[=SCENARIO]] [--headless [--frames N] [--seconds S]]\n"
        "                [--sim-dir=DIR] [--params=FILE] [--difference]\n"
        "                [--check-update [--update-server=HOST[:PORT]]] [--version] [--help]\n"
        "       zentrix2 recover --headless --generation=old|new [--simulate[=SCENARIO]]\n"
        "       zentrix2 import-records [--db=DB] [--station=NAME] [--simulate [--sim-dir=DIR]] DIR...\n"
        "       zentrix2 report [--db=DB] [--since=T] [--until=T] [--model=M] --out=FILE\n"
        "\n"
        "Zentrix2 touch-panel test station.\n"
        "\n"
        "Run mode (the first argument that is not an option; case-sensitive):\n"
        "  (none)                 the main test window\n"
        "  test                   the tester self-test tool\n"
        "  recover                the generation switch and recovery tool\n"
        "  import-records DIR...  put the records of the record folders DIR... into the records\n"
        "                         database (no window); a record already there is kept once\n"
        "  report                 write the shift report of the records database as one HTML file\n"
        "                         (no window): yield, panels per hour, failures by cause, the\n"
        "                         per-node failure map and the nodes that failed most\n"
        "Further arguments are ignored (but import-records' folders).\n"
        "\n"
        "Options:\n"
        "  --simulate[=SCENARIO]  run on the built-in simulator, optionally with a scenario file\n"
        "  --sim-dir=DIR          the simulation's own folder (settings, bridge block, records);\n"
        "                         default $XDG_DATA_HOME/Zentrix2/simulation\n"
        "  --params=FILE          load the parameter file FILE after the controller's first\n"
        "                         connection, as the menu command \"打开文件\" does\n"
        "  --difference           difference mode from the start: each node shows how far it moved\n"
        "                         from the first frame, and nothing is judged\n"
        "  --headless             no window: test panels and write one JSON event per line to\n"
        "                         standard output until SIGINT/SIGTERM\n"
        "  --frames N             headless: stop after N frames\n"
        "  --seconds S            headless: stop after S seconds (test: end a run whose finger step\n"
        "                         has not seen every node after S seconds, default 60)\n"
        "  --generation=old|new   recover --headless: the configuration to put the controller in\n"
        "  --check-update         check the update server for a newer program, download it into\n"
        "                         the current directory, print each message on its own line and\n"
        "                         exit (0 up to date or downloaded, 1 on a failure)\n"
        "  --update-server=HOST[:PORT]\n"
        "                         the update server for this check instead of the configured one\n"
        "  --db=DB                import-records, report: the records database, an SQLite file or a libpq\n"
        "                         connection string (\"host=H dbname=D user=U\"); default the\n"
        "                         station's own file (of the simulation with --simulate)\n"
        "  --station=NAME         import-records: the station the records are from (default this\n"
        "                         station's name)\n"
        "  --since=T, --until=T   report: the span, local time YYYY-MM-DD or YYYY-MM-DD HH:MM[:SS]\n"
        "                         (default from today's 00:00 until now)\n"
        "  --model=M              report: only the records of product model M\n"
        "  --out=FILE             report: the HTML file to write\n"
        "  --version              print the program version and the source revision it was built\n"
        "                         from, and exit\n"
        "  --help                 print this help and exit\n");
}

}  // namespace zx
