// The headless station as a production line drives it: a process, its JSON lines, its exit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "acquisition/StationEventCatalogue.h"

#include "params/ParameterFile.h"

namespace {

// Every line the station writes is an event of the catalogue with fields of that event, so
// docs/headless.md (held equal to the catalogue) describes everything a run writes.
void ExpectCatalogued(const nlohmann::json& event) {
    const std::string name = event.value("event", "");
    if (!zx::IsCataloguedEvent(name)) {
        ADD_FAILURE() << "uncatalogued event: " << event.dump();
        return;
    }
    for (const auto& [field, value] : event.items()) {
        if (field != "event" && !zx::IsCataloguedField(name, field))
            ADD_FAILURE() << "uncatalogued field " << field << ": " << event.dump();
    }
}

struct Outcome {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
};

// Waits for a started run to end and collects its events; a run that has not ended in time is
// killed and has no exit code.
Outcome Finish(QProcess& process, int timeoutMs = 120000) {
    Outcome run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        run.events.push_back(nlohmann::json::parse(line.toStdString()));
        ExpectCatalogued(run.events.back());
    }
    return run;
}

Outcome RunHeadless(const QStringList& arguments, int timeoutMs = 120000,
                    const QString& program = QStringLiteral(ZENTRIX2_BINARY)) {
    QProcess process;
    process.start(program, arguments);
    return Finish(process, timeoutMs);
}

std::vector<std::string> Names(const Outcome& run) {
    std::vector<std::string> names;
    for (const auto& e : run.events) names.push_back(e.at("event"));
    return names;
}

QString Scenario(const char* name) { return QStringLiteral(ZX_SCENARIO_DIR "/") + QString::fromUtf8(name); }

// A process limit of `limit` processes and threads for a user of its own, as `ulimit -u` sets it.
// The limit binds no root process, so the run drops to that user (setpriv): a test as root only.
Outcome RunHeadlessUnderProcessLimit(int limit, const QStringList& arguments) {
    const QString user = QString::number(61000 + ::getpid() % 4000);
    return RunHeadless(QStringList{QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                        QStringLiteral("--clear-groups"), QStringLiteral("prlimit"),
                        QStringLiteral("--nproc=") + QString::number(limit), QStringLiteral(ZENTRIX2_BINARY)} +
                           arguments,
                       120000, QStringLiteral("setpriv"));
}

// Under a small process limit a thread of the station cannot start: at the first, in the device
// presence, the connection start-up or the acquisition, depending on the limit (and on the
// threads the run starts besides, such as the records database's). Each run says so and ends
// with exit code 4, never with an abort; once the station ran, with the output switched off and
// its summary.
TEST(Headless, ThreadsThatCannotStartEndTheRunWithAnErrorNotAnAbort) {
    if (::geteuid() != 0) GTEST_SKIP() << "a process limit binds only a user that is not root";
    QTemporaryDir folder;
    ASSERT_EQ(::chmod(folder.path().toLocal8Bit().constData(), 0777), 0);
    for (int limit = 1; limit <= 5; ++limit) {
        SCOPED_TRACE(limit);
        const Outcome run = RunHeadlessUnderProcessLimit(
            limit, {"--headless", "--simulate=" + Scenario("good-panel.json"),
                    "--sim-dir=" + folder.path() + "/run" + QString::number(limit), "--seconds", "3"});
        EXPECT_EQ(run.exitCode, 4);
        const auto told = std::find_if(run.events.begin(), run.events.end(), [](const nlohmann::json& e) {
            return e["event"] == "error" && e.value("source", "") == "resources";
        });
        ASSERT_NE(told, run.events.end());
        EXPECT_NE(told->value("message", "").find("no thread could be started"), std::string::npos) << told->dump();
        // Before the station's own threads exist no station ran: no summary, no output to switch.
        if (told->value("message", "").find("(headless run") == std::string::npos) {
            const auto names = Names(run);
            EXPECT_EQ(names.back(), "summary");
            EXPECT_NE(std::find(told, run.events.end(), nlohmann::json{{"event", "output"}, {"value", 0}}),
                      run.events.end())
                << "the output goes off after it";
        }
    }
}

TEST(Headless, SimulatedRunReportsConnectionVerdictsAndSummary) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("good-panel.json"),
                                 "--sim-dir=" + folder.path(), "--frames", "100"});
    ASSERT_EQ(run.exitCode, 0);
    const auto names = Names(run);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "connected");
    EXPECT_EQ(run.events.front()["matrixX"], 32);
    EXPECT_EQ(run.events.front()["matrixY"], 52);
    EXPECT_EQ(names.back(), "summary");
    EXPECT_GE(run.events.back()["frames"].get<int>(), 100);
    EXPECT_NE(std::find(names.begin(), names.end(), "verdict"), names.end());
}

TEST(Headless, LowNodeGivesFailAndShortedLineIsReported) {
    QTemporaryDir folder;
    const Outcome low = RunHeadless({"--headless", "--simulate=" + Scenario("low-node.json"), "--sim-dir=" + folder.path(),
                                 "--frames", "10"});
    ASSERT_EQ(low.exitCode, 0);
    bool failed = false;
    for (const auto& e : low.events) failed |= e["event"] == "verdict" && e["word"] == "FAIL";
    EXPECT_TRUE(failed);

    const Outcome shorted = RunHeadless({"--headless", "--simulate=" + Scenario("shorted-x-line.json"),
                                     "--sim-dir=" + folder.path(), "--frames", "5"});
    ASSERT_EQ(shorted.exitCode, 0);
    bool marked = false;
    for (const auto& e : shorted.events) marked |= e["event"] == "shorts" && e["marked"] == true && e["kind"] == 2;
    EXPECT_TRUE(marked);
}

// --difference: the first frame is the reference and nothing is checked; a marked short still
// fails the panel.
TEST(Headless, DifferenceModeFromTheStartPassesAllButShortedLines) {
    QTemporaryDir folder;
    const Outcome low = RunHeadless({"--headless", "--simulate=" + Scenario("low-node.json"),
                                     "--sim-dir=" + folder.path(), "--difference", "--frames", "10"});
    ASSERT_EQ(low.exitCode, 0);
    int verdicts = 0;
    for (const auto& e : low.events) {
        if (e["event"] != "verdict") continue;
        ++verdicts;
        EXPECT_EQ(e["word"], "PASS");
    }
    EXPECT_GT(verdicts, 0);

    const Outcome shorted = RunHeadless({"--headless", "--simulate=" + Scenario("shorted-x-line.json"),
                                         "--sim-dir=" + folder.path(), "--difference", "--frames", "5"});
    ASSERT_EQ(shorted.exitCode, 0);
    bool failed = false;
    for (const auto& e : shorted.events) failed |= e["event"] == "verdict" && e["word"] == "FAIL";
    EXPECT_TRUE(failed);
}

// A run that tested nothing because the station would close never ends as a success.
TEST(Headless, RefusedConfigurationEndsWithTheMessageAndExitCodeFive) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("corrupt-configuration.json"),
                                 "--sim-dir=" + folder.path(), "--seconds", "30"});
    ASSERT_EQ(run.exitCode, 5);
    bool refused = false;
    for (const auto& e : run.events) {
        refused |= e["event"] == "error" && e["message"].get<std::string>().ends_with(",本程序即将退出！");
    }
    EXPECT_TRUE(refused);
}

// A good panel that lies crooked for its first frames (one low node) on a fixture that reads FAIL
// while empty: the buzzer never sounds FAIL for it, and each placement is recorded once, as PASS.
TEST(Headless, GoodPanelUnsettledAtFirstIsRecordedOnceAsPassAndNeverSoundsFail) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("unsettled-panel.json"),
                                     "--sim-dir=" + folder.path(), "--seconds", "9"});
    ASSERT_EQ(run.exitCode, 0);
    int placements = 0;
    int records = 0;
    int recordsOfThisPlacement = 0;
    for (const auto& e : run.events) {
        if (e["event"] == "placement" && e["present"] == true) {
            ++placements;
            recordsOfThisPlacement = 0;
        }
        if (e["event"] == "record") {
            ++records;
            EXPECT_EQ(e["verdict"], "PASS");
            EXPECT_EQ(++recordsOfThisPlacement, 1) << "placement " << placements;
        }
        if (e["event"] == "output") {
            EXPECT_EQ(e["value"], 0) << "the buzzer sounded";
        }
    }
    EXPECT_GE(placements, 2);  // put down at the start and again after 5 s
    EXPECT_GE(records, 1);
}

// A controller whose stored CRC disagrees with its object table: reported, then judged as usual.
TEST(Headless, WrongStoredCrcIsReportedAndTheRunGoesOn) {
    QTemporaryDir folder;
    const QString scenario = folder.filePath("wrong-crc.json");
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"controller": {"corruptCrc": true}})");
    file.close();
    const Outcome run = RunHeadless({"--headless", "--simulate=" + scenario, "--sim-dir=" + folder.path(),
                                     "--frames", "3"});
    ASSERT_EQ(run.exitCode, 0);
    const auto names = Names(run);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "error");
    EXPECT_EQ(run.events[0]["source"], "controller");
    EXPECT_EQ(run.events[0]["code"], 17);
    EXPECT_NE(run.events[0]["storedCrc"], run.events[0]["computedCrc"]);
    EXPECT_EQ(names[1], "connected");
    bool passed = false;
    for (const auto& e : run.events) passed |= e["event"] == "verdict" && e["word"] == "PASS";
    EXPECT_TRUE(passed);
    EXPECT_EQ(names.back(), "summary");
}

// Zentrix2.ini is a folder: nothing can be stored, the run goes on with the settings in memory
// and says why, once for reading and once for writing (not once per value or per record).
TEST(Headless, SettingsStoreThatCannotBeUsedIsToldAndTheRunGoesOn) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Zentrix2.ini")));
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("good-panel.json"),
                                     "--sim-dir=" + folder.path(), "--frames", "5"});
    ASSERT_EQ(run.exitCode, 0);
    std::vector<nlohmann::json> storeErrors;
    for (const auto& e : run.events)
        if (e["event"] == "error" && e.value("source", "") == "settings") storeErrors.push_back(e);
    ASSERT_EQ(storeErrors.size(), 2u);
    const std::string path = folder.filePath(QStringLiteral("Zentrix2.ini")).toStdString();
    EXPECT_EQ(storeErrors[0]["message"], "设置无法读取：" + path + "\nIs a directory");
    EXPECT_EQ(storeErrors[1]["message"], "设置无法保存：" + path + "\nIs a directory");
    for (const auto& e : storeErrors) {
        EXPECT_EQ(e["path"], path);
        EXPECT_EQ(e["reason"], "Is a directory");
    }
    EXPECT_EQ(Names(run).back(), "summary");
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("Zentrix2.ini"))).isDir());
}

// --frames N ends after exactly N judged frames. Frames without latency and no bridge leave
// the acquisition no pause between passes, so a stop that came from the main loop after the
// N-th frame would always find frame N + 1 begun; each count is run a few times.
struct FrameCountCase {
    const char* name;
    int frames;
};

class HeadlessFrameCount : public ::testing::TestWithParam<FrameCountCase> {};

TEST_P(HeadlessFrameCount, EndsAfterExactlyThatManyJudgedFrames) {
    QTemporaryDir folder;
    const QString scenario = folder.filePath("fast.json");
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"timing": {"reportIntervalUs": 0}, "bridge": {"present": false}})");
    file.close();
    const int frames = GetParam().frames;
    for (int run = 0; run < 3; ++run) {
        const Outcome outcome =
            RunHeadless({"--headless", "--simulate=" + scenario, "--sim-dir=" + folder.path(), "--frames",
                         QString::number(frames)});
        ASSERT_EQ(outcome.exitCode, 0);
        ASSERT_FALSE(outcome.events.empty());
        const nlohmann::json& summary = outcome.events.back();
        ASSERT_EQ(summary["event"], "summary");
        EXPECT_EQ(summary["frames"], frames) << "run " << run;
        for (const auto& e : outcome.events) {
            if (e["event"] == "verdict") {
                EXPECT_LE(e["frame"].get<int>(), frames) << e.dump();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, HeadlessFrameCount,
                         ::testing::Values(FrameCountCase{"OneFrame", 1}, FrameCountCase{"TwoFrames", 2},
                                           FrameCountCase{"ThirtyFrames", 30}),
                         [](const ::testing::TestParamInfo<FrameCountCase>& row) {
                             return std::string(row.param.name);
                         });

// A burst of device changes: 600 unplug / replug steps of the controller 7 ms apart, from the
// start of the run. Every replug holds the main loop for the settle waits of an arrival.
QString WriteHotplugBurst(const QTemporaryDir& folder) {
    nlohmann::json steps = nlohmann::json::array();
    for (int step = 0; step < 600; ++step)
        steps.push_back({{"atMs", 7 * step}, {"device", "controller"}, {"plugged", step % 2 == 1}});
    const nlohmann::json scenario = {{"timing", {{"reportIntervalUs", 0}}}, {"hotplug", steps}};
    const QString path = folder.filePath("burst.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::fromStdString(scenario.dump()));
    return path;
}

// Reads the run's output until it has written `event` `times` times (false when it ends first
// or after 30 s).
bool AwaitEvent(QProcess& process, const std::string& event, int times) {
    const QByteArray tag = QByteArray::fromStdString("\"event\":\"" + event + "\"");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (process.peek(process.bytesAvailable()).count(tag) >= times) return true;
        if (!process.waitForReadyRead(1000) && process.state() != QProcess::Running) return false;
    }
    return false;
}

// The stop conditions take effect within about a second whatever the devices do. The bounds
// below are many times that, for a loaded machine; a run that ignores its stop while it plays
// the burst takes half a minute and more.
struct BurstStopCase {
    const char* name;
    QStringList stopOptions;  // --seconds / --frames, or none
    int signal;               // sent once the burst is under way, or 0
};

class HeadlessStopDuringHotplugBurst : public ::testing::TestWithParam<BurstStopCase> {};

TEST_P(HeadlessStopDuringHotplugBurst, EndsPromptlyWithASummary) {
    QTemporaryDir folder;
    QProcess process;
    process.start(
        QStringLiteral(ZENTRIX2_BINARY),
        QStringList{"--headless", "--simulate=" + WriteHotplugBurst(folder), "--sim-dir=" + folder.path()} +
            GetParam().stopOptions);
    ASSERT_TRUE(process.waitForStarted());
    int boundMs = 20000;  // from the start: a start-up of a few seconds and a 2-second run
    if (GetParam().signal != 0) {
        // A second connection shows the burst is being played: a replug has been handled.
        ASSERT_TRUE(AwaitEvent(process, "connected", 2));
        ::kill(static_cast<pid_t>(process.processId()), GetParam().signal);
        boundMs = 10000;  // from the signal
    }
    const Outcome run = Finish(process, boundMs);
    ASSERT_EQ(run.exitCode, 0) << "the run did not end within " << boundMs << " ms";
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back()["event"], "summary");
}

INSTANTIATE_TEST_SUITE_P(StopConditions, HeadlessStopDuringHotplugBurst,
                         ::testing::Values(BurstStopCase{"Seconds", {"--seconds", "2"}, 0},
                                           BurstStopCase{"Frames", {"--frames", "3"}, 0},
                                           BurstStopCase{"Interrupt", {}, SIGINT},
                                           BurstStopCase{"Terminate", {}, SIGTERM}),
                         [](const ::testing::TestParamInfo<BurstStopCase>& row) {
                             return std::string(row.param.name);
                         });

// A run whose seconds are over before it judged a frame has tested nothing (here its controller
// was pulled during the connection start-up and never came back): it says so in an error just
// before its summary and ends with exit code 1, never as a run that went well.
TEST(Headless, SecondsOverWithoutAJudgedFrameSayWhyAndFail) {
    QTemporaryDir folder;
    const QString path = folder.filePath("lost-in-start-up.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"timing": {"reportIntervalUs": 0},
                   "hotplug": [{"atMs": 0, "device": "controller", "plugged": false}]})");
    file.close();
    const Outcome run =
        RunHeadless({"--headless", "--simulate=" + path, "--sim-dir=" + folder.path() + "/run", "--seconds", "2"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_GE(run.events.size(), 2u);
    const nlohmann::json& error = run.events[run.events.size() - 2];
    EXPECT_EQ(error["event"], "error");
    EXPECT_EQ(error.value("message", ""), "run ended without a judged frame: the controller was not connected");
    EXPECT_EQ(run.events.back()["event"], "summary");
    EXPECT_EQ(run.events.back()["frames"], 0);
}

// A failing panel sounds the buzzer; it must not sound on once nothing judges the panel any
// more: when its controller is unplugged for good (the loss switches it off at once, not only
// the end of the run), and when the run ends by its time or by a signal.
struct SilenceCase {
    const char* name;
    bool unplugged;  // the controller is pulled at 3 s and never comes back
    int signal;      // sent once the buzzer sounds, or 0 (the run ends after 6 s)
};

class HeadlessBuzzerSilenced : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(HeadlessBuzzerSilenced, WhenNothingJudgesThePanelAnyMore) {
    const SilenceCase& c = GetParam();
    QTemporaryDir folder;
    nlohmann::json scenario = {{"timing", {{"reportIntervalUs", 0}}},
                               {"panel", {{"baseline", 30000}, {"noise", 0},
                                          {"defects", {{{"x", 5}, {"y", 7}, {"kind", "low"}, {"value", 12000}}}}}}};
    if (c.unplugged) scenario["hotplug"] = {{{"atMs", 3000}, {"device", "controller"}, {"plugged", false}}};
    const QString path = folder.filePath("failing.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(scenario.dump()));
    file.close();
    QStringList arguments{"--headless", "--simulate=" + path, "--sim-dir=" + folder.path()};
    if (c.signal == 0) arguments << "--seconds" << "6";
    QProcess process;
    process.start(QStringLiteral(ZENTRIX2_BINARY), arguments);
    ASSERT_TRUE(process.waitForStarted());
    if (c.signal != 0) {
        ASSERT_TRUE(AwaitEvent(process, "output", 1));
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
    }
    const Outcome run = Finish(process);
    ASSERT_EQ(run.exitCode, 0);
    std::vector<int> outputs;
    std::size_t silencedAt = run.events.size();  // the first "output" 0 after the buzzer sounded
    std::size_t lostAt = run.events.size();      // "disconnected"
    for (std::size_t i = 0; i < run.events.size(); ++i) {
        const auto& e = run.events[i];
        if (e["event"] == "output") {
            outputs.push_back(e["value"]);
            if (e["value"] == 0 && silencedAt == run.events.size() &&
                std::find(outputs.begin(), outputs.end(), 1) != outputs.end())
                silencedAt = i;
        }
        if (e["event"] == "disconnected" && lostAt == run.events.size()) lostAt = i;
    }
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.front(), 1) << "the failing panel sounds";
    EXPECT_EQ(outputs.back(), 0) << "the buzzer is left sounding";
    EXPECT_EQ(run.events.back()["event"], "summary");
    if (c.unplugged) {
        ASSERT_LT(lostAt, run.events.size());
        EXPECT_LT(silencedAt, lostAt) << "silenced only when the run ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HeadlessBuzzerSilenced,
                         ::testing::Values(SilenceCase{"ControllerUnpluggedForGood", true, 0},
                                           SilenceCase{"RunTimeOver", false, 0},
                                           SilenceCase{"Interrupt", false, SIGINT},
                                           SilenceCase{"Terminate", false, SIGTERM}),
                         [](const ::testing::TestParamInfo<SilenceCase>& row) {
                             return std::string(row.param.name);
                         });

// Scans of the scenario reach the records end to end: keys typed on the keyboard-type scanner,
// bytes from the COM-port scanner.
std::vector<std::string> ScannedCodes(const Outcome& run) {
    std::vector<std::string> codes;
    for (const auto& e : run.events)
        if (e["event"] == "record" && !e["scanner"].get<std::string>().empty()) codes.push_back(e["scanner"]);
    return codes;
}

TEST(Headless, KeyboardScansAreRecordedWithTheirCodes) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("scanner-codes.json"),
                                     "--sim-dir=" + folder.path(), "--seconds", "4"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ScannedCodes(run), (std::vector<std::string>{"6901234", "6905678"}));
}

TEST(Headless, SerialScansAreRecordedWithTheirCodes) {
    QTemporaryDir folder;
    const QString scenario = folder.filePath(QStringLiteral("serial.json"));
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"settings": {"ScannerSetting\\Connect": {"Type": 1, "COMNum": 0},
                                "ScannerSetting\\Trigger": {"Type": 0, "Flag": 1}},
                   "scanner": [{"atMs": 1500, "serial": "ABC-123\r\n"}, {"atMs": 2000, "serial": "42"}]})");
    file.close();
    const Outcome run = RunHeadless(
        {"--headless", "--simulate=" + scenario, "--sim-dir=" + folder.path() + "/run", "--seconds", "4"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ScannedCodes(run), (std::vector<std::string>{"ABC-123"}));
}

TEST(Headless, BadScenarioFileIsAClearError) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"--headless", "--simulate=/nonexistent.json", "--sim-dir=" + folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0]["event"], "error");
    EXPECT_NE(run.events[0]["message"].get<std::string>().find("nonexistent.json"), std::string::npos);
}

TEST(Headless, ABadScenarioValueIsNamedInTheErrorEventAndTheRunFails) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("scenario.json"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"({"controller": {"matrixX": 4294967328}})");
    out.close();
    const Outcome run =
        RunHeadless({"--headless", "--simulate=" + file, "--sim-dir=" + folder.path(), "--seconds", "20"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0]["event"], "error");
    EXPECT_EQ(run.events[0]["message"],
              "scenario " + file.toStdString() + ": controller.matrixX must be an integer from 0 to 255");
}

// A scenario that can be read only once: from standard input or a named pipe, as a process
// substitution gives it. The run reads it once and goes on with what it read.
enum class OneShotSource { StandardInput, NamedPipe };

struct OneShotCase {
    const char* name;
    OneShotSource source;
};

class HeadlessOneShotScenario : public ::testing::TestWithParam<OneShotCase> {};

// Opens the pipe for writing once the run has opened it for reading (false after 30 s).
bool WriteToPipeWhenRead(const QString& pipe, const QByteArray& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd = -1;
    while ((fd = ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::fcntl(fd, F_SETFL, 0);
    const bool written = ::write(fd, text.constData(), static_cast<std::size_t>(text.size())) == text.size();
    ::close(fd);
    return written;
}

TEST_P(HeadlessOneShotScenario, IsReadOnceAndTheRunGoesOn) {
    QTemporaryDir folder;
    const QByteArray scenario = R"({"name": "one shot", "timing": {"reportIntervalUs": 0},
                                    "hotplug": [{"atMs": 60000, "device": "bridge", "plugged": false}]})";
    QProcess process;
    if (GetParam().source == OneShotSource::StandardInput) {
        process.start(QStringLiteral(ZENTRIX2_BINARY),
                      {"--headless", "--simulate=/dev/stdin", "--sim-dir=" + folder.path(), "--frames", "3"});
        ASSERT_TRUE(process.waitForStarted());
        process.write(scenario);
        process.closeWriteChannel();
    } else {
        const QString pipe = folder.filePath(QStringLiteral("scenario.fifo"));
        ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        process.start(QStringLiteral(ZENTRIX2_BINARY),
                      {"--headless", "--simulate=" + pipe, "--sim-dir=" + folder.path(), "--frames", "3"});
        ASSERT_TRUE(WriteToPipeWhenRead(pipe, scenario));
    }
    const Outcome run = Finish(process, 60000);
    ASSERT_EQ(run.exitCode, 0);
    const auto names = Names(run);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "connected");
    EXPECT_EQ(names.back(), "summary");
}

INSTANTIATE_TEST_SUITE_P(Sources, HeadlessOneShotScenario,
                         ::testing::Values(OneShotCase{"StandardInput", OneShotSource::StandardInput},
                                           OneShotCase{"NamedPipe", OneShotSource::NamedPipe}),
                         [](const ::testing::TestParamInfo<OneShotCase>& row) {
                             return std::string(row.param.name);
                         });

// --params: the file is loaded before the first panel is judged, or refused with an error after
// which the station tests with the set-up it had.
struct ParamsCase {
    const char* name;
    std::function<std::string()> file;  // none: the file does not exist
    std::string message;                // the error's message, or its start; empty: loaded
    std::string firstVerdict;
};

void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.name; }

// The simulated good panel reads about 30000 everywhere: limits of 60000 … 65000 fail it.
std::string FailingPanelType(const zx::ProgramVersion& version) {
    zx::ParameterSet set;
    set.panel = {0, 0, 32, 52, 32, 1, 65000, 60000};
    set.adjacentPercent.resize(boost::extents[52][32]);
    return zx::ParameterFileText(set, version);
}

class HeadlessParams : public ::testing::TestWithParam<ParamsCase> {};

TEST_P(HeadlessParams, LoadsBeforeJudgingOrGoesOnWithTheOldSetUp) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("panel.xml"));
    if (GetParam().file) std::ofstream(file.toStdString(), std::ios::binary) << GetParam().file();
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("good-panel.json"),
                                     "--sim-dir=" + folder.path(), "--params=" + file, "--frames", "10"});
    ASSERT_EQ(run.exitCode, 0);
    std::vector<std::string> order;  // params / error / the first verdict
    for (const auto& e : run.events) {
        if (e["event"] == "params") {
            EXPECT_EQ(e["file"], file.toStdString());
            EXPECT_EQ(e["loaded"], true);
            order.push_back("params");
        } else if (e["event"] == "error") {
            EXPECT_EQ(e["source"], "params");
            EXPECT_EQ(e["path"], file.toStdString());
            EXPECT_TRUE(e["message"].get<std::string>().starts_with(GetParam().message)) << e["message"];
            order.push_back("error");
        } else if (e["event"] == "verdict" && std::find(order.begin(), order.end(), "verdict") == order.end()) {
            order.push_back("verdict");
            EXPECT_EQ(e["word"], GetParam().firstVerdict);
        }
    }
    const std::vector<std::string> expected{GetParam().message.empty() ? "params" : "error", "verdict"};
    EXPECT_EQ(order, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeadlessParams,
    ::testing::Values(ParamsCase{"Loaded", [] { return FailingPanelType(zx::kProgramVersion); }, "", "FAIL"},
                      ParamsCase{"NewerVersion", [] { return FailingPanelType({1, 3, 0, 28}); },
                                 "文件版本不正确,载入失败！", "PASS"},
                      ParamsCase{"Damaged", [] { return FailingPanelType(zx::kProgramVersion).substr(0, 900); },
                                 "文件参数载入失败！\n", "PASS"},
                      ParamsCase{"Missing", nullptr, "文件参数载入失败！\n", "PASS"}),
    [](const ::testing::TestParamInfo<ParamsCase>& row) { return std::string(row.param.name); });

// ---- the panel type's set-up through device events -----------------------------------------

QString WriteFile(const QTemporaryDir& folder, const char* name, const std::string& text) {
    const QString path = folder.filePath(QString::fromUtf8(name));
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
}

std::vector<std::string> VerdictWords(const Outcome& run) {
    std::vector<std::string> words;
    for (const auto& e : run.events)
        if (e["event"] == "verdict") words.push_back(e["word"]);
    return words;
}

// The adjacent test at 10 % on every node of a good panel: the controller is unplugged at 2 s and
// back at 4 s (the run lasts 12 s: room for a slow reconnection on a loaded machine). The set-up
// must be the same after the replug, so the panel still passes.
TEST(HeadlessSetUp, AdjacentPercentagesSurviveAReplug) {
    QTemporaryDir folder;
    zx::ParameterSet set;
    set.panel = {0, 0, 32, 52, 32, 1, 33000, 27000};
    set.testMode = 0x01 | 0x04;
    set.adjacentPercent.resize(boost::extents[52][32]);
    std::fill_n(set.adjacentPercent.data(), set.adjacentPercent.num_elements(), 1000);
    const QString params = WriteFile(folder, "adjacent.xml", zx::ParameterFileText(set));
    const nlohmann::json scenario = {
        {"hotplug",
         {{{"atMs", 2000}, {"device", "controller"}, {"plugged", false}},
          {{"atMs", 4000}, {"device", "controller"}, {"plugged", true}}}}};
    const QString simulation = WriteFile(folder, "replug.json", scenario.dump());
    const Outcome run = RunHeadless({"--headless", "--simulate=" + simulation, "--sim-dir=" + folder.path(),
                                     "--params=" + params, "--seconds", "12"});
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> names = Names(run);
    // Verdicts after the controller is back (the file's own start-up gives a connection before).
    const auto lost = std::find(names.begin(), names.end(), "disconnected");
    ASSERT_NE(lost, names.end()) << "no unplug in the run";
    const auto back = std::find(lost, names.end(), "connected");
    ASSERT_NE(back, names.end()) << "no replug in the run";
    // A verdict event comes only when the word changes: the records after the replug say it too.
    std::vector<std::string> after;
    for (auto it = back; it != names.end(); ++it) {
        const auto& event = run.events[static_cast<std::size_t>(it - names.begin())];
        if (*it == "verdict") after.push_back(event["word"]);
        if (*it == "record") after.push_back(event["verdict"]);
    }
    ASSERT_FALSE(after.empty()) << ::testing::PrintToString(names);
    EXPECT_EQ(std::count(after.begin(), after.end(), "FAIL"), 0);
    const std::vector<std::string> words = VerdictWords(run);
    EXPECT_EQ(std::count(words.begin(), words.end(), "FAIL"), 0);
}

// A file saved in difference mode carries test mode 17; loading it must not switch judging off:
// the panel with a low node still fails.
TEST(HeadlessSetUp, FileSavedInDifferenceModeStillJudges) {
    QTemporaryDir folder;
    zx::ParameterSet set;
    set.panel = {0, 0, 32, 52, 32, 1, 33000, 27000};
    set.testMode = 0x11;
    set.adjacentPercent.resize(boost::extents[52][32]);
    const QString params = WriteFile(folder, "difference.xml", zx::ParameterFileText(set));
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("low-node.json"),
                                     "--sim-dir=" + folder.path(), "--params=" + params, "--frames", "5"});
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> words = VerdictWords(run);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(std::count(words.begin(), words.end(), "PASS"), 0);
}

// The frame stream is 32 × 52 values whatever the controller's matrix: a node of a high X line
// of a controller with 17 Y lines must reach the station where the stream puts it.
TEST(HeadlessSetUp, DefectOnAHighXLineOfAShortMatrixFails) {
    QTemporaryDir folder;
    const nlohmann::json scenario = {
        {"controller", {{"matrixX", 32}, {"matrixY", 17}}},
        {"panel", {{"defects", {{{"x", 20}, {"y", 5}, {"kind", "low"}, {"value", 12000}}}}}}};
    const Outcome run = RunHeadless({"--headless", "--simulate=" + WriteFile(folder, "short.json", scenario.dump()),
                                     "--sim-dir=" + folder.path(), "--frames", "5"});
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> words = VerdictWords(run);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(std::count(words.begin(), words.end(), "PASS"), 0);
}

// ---- the service tools without a window ----------------------------------------------------

std::vector<nlohmann::json> EventsNamed(const Outcome& run, const std::string& name) {
    std::vector<nlohmann::json> events;
    for (const auto& e : run.events)
        if (e.at("event") == name) events.push_back(e);
    return events;
}

TEST(HeadlessSelfTest, AGoodBoardPassesAllSevenSteps) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"test", "--headless", "--simulate=" + Scenario("tester-board-good.json"),
                                     "--sim-dir=" + folder.path()});
    ASSERT_EQ(run.exitCode, 0);
    const auto steps = EventsNamed(run, "step");
    ASSERT_EQ(steps.size(), 7u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].at("n"), i + 1);
        EXPECT_TRUE(steps[i].at("passed")) << steps[i].dump();
    }
    EXPECT_EQ(steps[0].at("title"), "1.USB测试（测试USB是否能够联通）");
    EXPECT_TRUE(steps[5].contains("measurement"));
    EXPECT_EQ(run.events.back(), (nlohmann::json{{"event", "selftest"}, {"passed", true}, {"end", "good"}}));
}

TEST(HeadlessSelfTest, AShortEndsTheRunWithItsAdvice) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"test", "--headless", "--simulate=" + Scenario("tester-board-short.json"),
                                     "--sim-dir=" + folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    const auto steps = EventsNamed(run, "step");
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_FALSE(steps[4].at("passed"));
    EXPECT_EQ(steps[4].at("advice"),
              (nlohmann::json{"->1：请检查 X=3Y=10 提示的短路点，请顺着H1或者H2查找【对地短路】",
                              "->2：请检查核心板U1邦定是否正常。", "->3：请检查核心板U4贴在主板上四边焊接是否正常。"}));
    EXPECT_EQ(run.events.back(), (nlohmann::json{{"event", "selftest"}, {"passed", false}, {"end", "failed"}}));
}

TEST(HeadlessSelfTest, WithoutAFingerTheSignalStepEndsAsAForcedStop) {
    QTemporaryDir folder;
    const Outcome run =
        RunHeadless({"test", "--headless", "--simulate", "--sim-dir=" + folder.path(), "--seconds", "3"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(EventsNamed(run, "step").size(), 6u);  // step 7 never ended on its own
    EXPECT_EQ(run.events.back(), (nlohmann::json{{"event", "selftest"}, {"passed", false}, {"end", "stopped"}}));
}

struct HeadlessRecoveryCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    nlohmann::json recover;  // null: no recover event
};

class HeadlessRecovery : public testing::TestWithParam<HeadlessRecoveryCase> {};

TEST_P(HeadlessRecovery, RunsOneSequenceAndReportsIt) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless(QStringList{"recover", "--headless", "--sim-dir=" + folder.path()} +
                                    GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    const auto events = EventsNamed(run, "recover");
    if (GetParam().recover.is_null()) {
        EXPECT_TRUE(events.empty());
    } else {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], GetParam().recover);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generations, HeadlessRecovery,
    testing::Values(
        HeadlessRecoveryCase{"NewGeneration",
                             {"--generation=new", "--simulate"},
                             0,
                             {{"event", "recover"}, {"generation", "new"}, {"passed", true},
                              {"message", "新版本高速版本初始化成功！"}}},
        HeadlessRecoveryCase{"OldGenerationOnOldFirmware",
                             {"--generation=old", "--simulate=" + Scenario("tester-firmware-1.1.json")},
                             0,
                             {{"event", "recover"}, {"generation", "old"}, {"passed", true}, {"message", "初始化成功！"}}},
        HeadlessRecoveryCase{"OldGenerationRefusedOnNewFirmware",
                             {"--generation=old", "--simulate"},
                             1,
                             {{"event", "recover"}, {"generation", "old"}, {"passed", false},
                              {"message", "此固件版本不能切换为老版本"}}},
        HeadlessRecoveryCase{"WithoutAGeneration", {"--simulate"}, 2, nullptr}),
    [](const testing::TestParamInfo<HeadlessRecoveryCase>& row) { return std::string(row.param.name); });

}  // namespace
