/*
 * Checks how parseCommandLine turns the words after the program path into a run mode, option
 * values and an option error. Each table-driven case puts a program path in front of its
 * arguments, parses them, and compares every parsed field it cares about. A PrintTo hook and name
 * generators make failing rows readable. Separate tables and tests cover the update options, the
 * parameter file, the recovery generation and the difference switch, and some tests also check
 * that usageText names the options.
 */
#include <gtest/gtest.h>

#include "ArgumentsName.h"
#include "app/startup/CommandLine.h"

namespace zx {
namespace {

// Fields left out take their defaults, so a row spells out only fields up to the last one it
// checks.
struct CommandLineCase {
    QStringList arguments;  // after the program path
    RunMode runMode;
    bool simulate = false;
    QString scenarioFile;
    bool helpRequested = false;
    QString optionErrorContains;  // empty: no error expected
    bool versionRequested = false;
};

// Lets gtest print a row as its quoted, space-joined arguments instead of raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << '"' << qPrintable(c.arguments.join(' ')) << '"';
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ChoosesRunModeAndOptions) {
    const CommandLineCase& c = GetParam();
    // The first list entry stands for the program path, so the row's arguments start at the second
    // entry.
    const CommandLine parsed =
        parseCommandLine(QStringList{QStringLiteral("/usr/bin/zentrix2")} + c.arguments);
    EXPECT_EQ(parsed.runMode, c.runMode);
    EXPECT_EQ(parsed.options.simulate, c.simulate);
    EXPECT_EQ(parsed.options.scenarioFile, c.scenarioFile);
    EXPECT_EQ(parsed.helpRequested, c.helpRequested);
    EXPECT_EQ(parsed.versionRequested, c.versionRequested);
    // An empty expectation demands no error at all. Otherwise only a substring is matched, so the
    // wording around the named option may change.
    if (c.optionErrorContains.isEmpty())
        EXPECT_TRUE(parsed.optionError.isEmpty()) << qPrintable(parsed.optionError);
    else
        EXPECT_TRUE(parsed.optionError.contains(c.optionErrorContains)) << qPrintable(parsed.optionError);
}

// The last --simulate wins: "--simulate=a.json --simulate" leaves the scenario empty.
// "--simulate=" still sets simulate but reports an error naming the scenario file, and
// --update-server with no value reports the HOST[:PORT] form in either spelling.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(CommandLineCase{{}, RunMode::MainWindow}, CommandLineCase{{"test"}, RunMode::SelfTest},
                    CommandLineCase{{"recover"}, RunMode::Recovery},
                    // Case-sensitive: differing only in letter case is unknown.
                    CommandLineCase{{"Test"}, RunMode::UnknownParameter},
                    CommandLineCase{{"TEST"}, RunMode::UnknownParameter},
                    CommandLineCase{{"Recover"}, RunMode::UnknownParameter},
                    CommandLineCase{{""}, RunMode::UnknownParameter},
                    // Only the first argument decides; the rest is ignored.
                    CommandLineCase{{"recover", "extra", "args"}, RunMode::Recovery},
                    CommandLineCase{{"test", "recover"}, RunMode::SelfTest},
                    CommandLineCase{{"bogus", "test"}, RunMode::UnknownParameter},
                    // Options never count as the run-mode argument, wherever they stand.
                    CommandLineCase{{"--simulate", "test"}, RunMode::SelfTest, true},
                    CommandLineCase{{"recover", "--simulate"}, RunMode::Recovery, true},
                    CommandLineCase{{"--simulate=demo.json"}, RunMode::MainWindow, true, "demo.json"},
                    CommandLineCase{{"--simulate=a.json", "--simulate"}, RunMode::MainWindow, true, ""},
                    // A scenario is given with '='; a separate word is the run-mode argument.
                    CommandLineCase{{"--simulate", "demo.json"}, RunMode::UnknownParameter, true},
                    CommandLineCase{{"--help"}, RunMode::MainWindow, false, "", true},
                    CommandLineCase{{"test", "--help"}, RunMode::SelfTest, false, "", true},
                    CommandLineCase{{"--version"}, RunMode::MainWindow, false, "", false, "", true},
                    // Unknown or malformed options are errors, named in the message.
                    CommandLineCase{{"--xyz"}, RunMode::MainWindow, false, "", false, "'--xyz'"},
                    CommandLineCase{
                        {"test", "--Simulate"}, RunMode::SelfTest, false, "", false, "'--Simulate'"},
                    CommandLineCase{{"--simulate="}, RunMode::MainWindow, true, "", false, "scenario file"},
                    CommandLineCase{{"--check-update", "--update-server="}, RunMode::MainWindow, false, "", false,
                                    "HOST[:PORT]"},
                    CommandLineCase{{"--check-update", "--update-server"}, RunMode::MainWindow, false, "", false,
                                    "HOST[:PORT]"}),
    [](const testing::TestParamInfo<CommandLineCase>& row) {
        // Case names come from the arguments, so every row's arguments must give a distinct name,
        // or gtest rejects the duplicate.
        return test::ArgumentsName(row.param.arguments);
    });

struct UpdateOptionCase {
    const char* name;
    QStringList arguments;
    bool checkUpdate;
    QString updateServer;
};

class UpdateOptions : public testing::TestWithParam<UpdateOptionCase> {};

// No row has a run-mode word, so MainWindow and an empty error are expected for all of them.
TEST_P(UpdateOptions, AreParsed) {
    const CommandLine parsed = parseCommandLine(QStringList{QStringLiteral("zentrix2")} + GetParam().arguments);
    EXPECT_TRUE(parsed.optionError.isEmpty()) << qPrintable(parsed.optionError);
    EXPECT_EQ(parsed.runMode, RunMode::MainWindow);
    EXPECT_EQ(parsed.options.checkUpdate, GetParam().checkUpdate);
    EXPECT_EQ(parsed.options.updateServer, GetParam().updateServer);
}

// Unlike --simulate, --update-server also takes the following word as its value, and it may come
// before --check-update.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UpdateOptions,
    testing::Values(UpdateOptionCase{"CheckAlone", {"--check-update"}, true, ""},
                    UpdateOptionCase{"ServerWithEquals", {"--check-update", "--update-server=h:8080"}, true, "h:8080"},
                    UpdateOptionCase{"ServerAsNextWord", {"--update-server", "h", "--check-update"}, true, "h"}),
    [](const testing::TestParamInfo<UpdateOptionCase>& testCase) { return std::string(testCase.param.name); });

// --params FILE, in either spelling; its value never counts as the run mode.
TEST(CommandLineParams, TakesTheParameterFile) {
    struct Case {
        QStringList arguments;
        QString file;
        RunMode mode;
        bool error;
    };
    // In "--params test" the next word is the file, so the run mode stays MainWindow. A value
    // keeps its space and non-ASCII characters, a later "test" still picks SelfTest, and
    // "--params=" or a trailing "--params" are errors with an empty file.
    const Case cases[] = {{{"--params=panel.xml"}, "panel.xml", RunMode::MainWindow, false},
                          {{"--params", "test", "--headless"}, "test", RunMode::MainWindow, false},
                          {{"--params=/a b/类型.xml", "test"}, "/a b/类型.xml", RunMode::SelfTest, false},
                          {{"--params="}, "", RunMode::MainWindow, true},
                          {{"--params"}, "", RunMode::MainWindow, true}};
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(QStringList{"zentrix2"} + c.arguments);
        EXPECT_EQ(line.options.parametersFile, c.file) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(line.runMode, c.mode) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(!line.optionError.isEmpty(), c.error) << qPrintable(c.arguments.join(' '));
    }
    // The usage text must show the option with its FILE placeholder.
    EXPECT_TRUE(usageText().contains("--params=FILE"));
}

// --generation=old|new chooses the recovery sequence; a headless recovery needs it.
TEST(CommandLineGeneration, TakesOldOrNewOnly) {
    struct Case {
        QStringList arguments;
        QString generation;
        bool error;
    };
    // A headless recovery without --generation is an error, and without --headless the option is
    // optional. A bad value such as "older" is stored yet reported, and a headless self-test needs
    // no generation.
    const Case cases[] = {{{"recover", "--headless", "--generation=old"}, "old", false},
                          {{"recover", "--headless", "--generation", "new"}, "new", false},
                          {{"recover", "--generation=new"}, "new", false},
                          {{"recover"}, "", false},
                          {{"recover", "--headless"}, "", true},
                          {{"recover", "--headless", "--generation=older"}, "older", true},
                          {{"test", "--headless"}, "", false}};
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(QStringList{"zentrix2"} + c.arguments);
        EXPECT_EQ(line.options.generation, c.generation) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(!line.optionError.isEmpty(), c.error) << qPrintable(c.arguments.join(' '));
    }
}

// --difference takes no value, so "test" after it still chooses SelfTest. Without the switch,
// difference stays false even when other options are given.
TEST(CommandLineDifference, SwitchesDifferenceModeOnWithoutTakingTheRunMode) {
    EXPECT_FALSE(parseCommandLine({"zentrix2", "--headless"}).options.difference);
    const CommandLine line = parseCommandLine({"zentrix2", "--difference", "test"});
    EXPECT_TRUE(line.options.difference);
    EXPECT_EQ(line.runMode, RunMode::SelfTest);
    EXPECT_TRUE(line.optionError.isEmpty());
    EXPECT_TRUE(usageText().contains("--difference"));
}

}  // namespace
}  // namespace zx
