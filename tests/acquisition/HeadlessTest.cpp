// The headless station as a production line drives it: a process, its JSON lines, its exit.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
};

Outcome RunHeadless(const QStringList& arguments, int timeoutMs = 120000) {
    QProcess process;
    process.start(QStringLiteral(ZENTRIX2_BINARY), arguments);
    Outcome run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) run.events.push_back(nlohmann::json::parse(line.toStdString()));
    }
    return run;
}

std::vector<std::string> Names(const Outcome& run) {
    std::vector<std::string> names;
    for (const auto& e : run.events) names.push_back(e.at("event"));
    return names;
}

QString Scenario(const char* name) { return QStringLiteral(ZX_SCENARIO_DIR "/") + QString::fromUtf8(name); }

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

TEST(Headless, RefusedConfigurationEndsWithTheMessageAndExitZero) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"--headless", "--simulate=" + Scenario("corrupt-configuration.json"),
                                 "--sim-dir=" + folder.path(), "--seconds", "30"});
    ASSERT_EQ(run.exitCode, 0);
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

TEST(Headless, BadScenarioFileIsAClearError) {
    QTemporaryDir folder;
    const Outcome run = RunHeadless({"--headless", "--simulate=/nonexistent.json", "--sim-dir=" + folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0]["event"], "error");
    EXPECT_NE(run.events[0]["message"].get<std::string>().find("nonexistent.json"), std::string::npos);
}

}  // namespace
