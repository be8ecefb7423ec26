// Frames from the virtual panel through the per-frame step into the grid, and the frames that
// never arrive.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "SimulatedStation.h"
#include "records/ResultReporter.h"
#include "records/ScanBuffer.h"
#include "sim/bridge/VirtualBridge.h"
#include "sim/scenario/ScenarioPanel.h"

namespace zx {
namespace {

using namespace std::chrono_literals;

bool WaitFrames(Station& station, std::uint64_t frames, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (station.Step().Frames() < frames) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Connects and lets acquisition run until `frames` more frames have been judged.
void RunFrames(test::SimulatedStation& s, std::uint64_t frames) {
    if (!s.station.Acquisition().HasThread()) {
        ASSERT_EQ(s.station.OpenController(), 0);
        s.station.Startup().Join();
        ASSERT_TRUE(s.station.Acquisition().HasThread());
    }
    ASSERT_TRUE(WaitFrames(s.station, s.station.Step().Frames() + frames));
}

TEST(Acquisition, GoodPanelPasses) {
    test::SimulatedStation s;
    RunFrames(s, 3);
    EXPECT_EQ(s.station.Grid().GetVerdict(), "PASS");
    EXPECT_EQ(s.station.Step().PlacementValue(), 30000);
    EXPECT_TRUE(s.station.Acquisition().Running());
}

struct DefectCase {
    const char* name;
    sim::NodeDefect::Kind kind;
    int value;
    std::uint32_t status;
    const char* verdict;  // a node reading 0 is only marked: it does not fail the frame
};

class AcquisitionDefect : public ::testing::TestWithParam<DefectCase> {};

TEST_P(AcquisitionDefect, JudgesTheFrameAndMarksTheNode) {
    sim::Scenario scenario = test::FastScenario();
    scenario.defects = {{5, 7, GetParam().kind, GetParam().value}};
    test::SimulatedStation s(scenario);
    RunFrames(s, 3);
    EXPECT_EQ(s.station.Grid().GetVerdict(), GetParam().verdict);
    EXPECT_TRUE(s.station.Grid().GetStatus(7, 5) & GetParam().status);  // row = Y line 7, column = X line 5
    EXPECT_FALSE(s.station.Grid().GetStatus(5, 7) & GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Nodes, AcquisitionDefect,
                         ::testing::Values(DefectCase{"Low", sim::NodeDefect::Kind::Low, 1000, grid::NS_LOW, "FAIL"},
                                           DefectCase{"High", sim::NodeDefect::Kind::High, 60000, grid::NS_HIGH, "FAIL"},
                                           DefectCase{"Zero", sim::NodeDefect::Kind::Zero, 0, grid::NS_ZERO, "PASS"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Acquisition, ShortedLineIsMarkedOnItsWholeColumnWithItsKind) {
    sim::Scenario scenario = test::FastScenario();
    scenario.shortedLine = sim::ShortedLine{2, 3, -1};
    test::SimulatedStation s(scenario);
    RunFrames(s, 3);
    grid::CColorGrid& grid = s.station.Grid();
    for (int y = 0; y < grid.YCount(); ++y) {
        EXPECT_TRUE(grid.GetStatus(y, 3) & grid::NS_SHORT_G) << "row " << y;
        EXPECT_FALSE(grid.GetStatus(y, 3) & (grid::NS_SHORT_V | grid::NS_SHORT_S));
        EXPECT_FALSE(grid.GetStatus(y, 4) & grid::NS_SHORT_ANY);
    }
    EXPECT_TRUE(grid.GetResultFlags() & grid::RF_SHORT_MARKED);
}

TEST(Acquisition, DifferenceModeShowsChangesAgainstTheFrameBeforeTheSwitch) {
    test::SimulatedStation s;
    RunFrames(s, 2);
    s.station.Step().SetDifferenceMode(true);
    RunFrames(s, 2);
    EXPECT_EQ(s.station.Grid().GetRawMatrix()[10][10], 0);
    EXPECT_EQ(s.station.Grid().GetStatus(10, 10) & (grid::NS_LOW | grid::NS_HIGH | grid::NS_ZERO), 0u);

    // The panel changes; the reference stays the last frame taken before the switch.
    sim::Scenario brighter = test::FastScenario();
    brighter.baseline = 30500;
    auto panel = std::make_shared<sim::ScenarioPanel>(brighter);
    s.devices.Controller().panel().setSource([panel] { return panel->Frame(sim::ScenarioPanel::Clock::now()); });
    RunFrames(s, 2);
    EXPECT_EQ(s.station.Grid().GetRawMatrix()[10][10], 500);
    EXPECT_EQ(s.station.Grid().GetStatus(10, 10) & grid::NS_HIGH, 0u);  // no checks run

    s.station.Step().SetDifferenceMode(false);
    RunFrames(s, 2);
    EXPECT_EQ(s.station.Grid().GetRawMatrix()[10][10], 30500);
    EXPECT_EQ(s.station.Grid().GetVerdict(), "PASS");
}

TEST(Acquisition, StopAndStartAgainKeepsJudging) {
    test::SimulatedStation s;
    RunFrames(s, 2);
    EXPECT_EQ(s.station.StopAcquisition(), 0);
    EXPECT_FALSE(s.station.Acquisition().Running());
    const auto frames = s.station.Step().Frames();
    std::this_thread::sleep_for(50ms);
    EXPECT_LE(s.station.Step().Frames(), frames + 1);  // at most the pass that was under way
    EXPECT_EQ(s.station.RestartAcquisition(), "");
    ASSERT_TRUE(WaitFrames(s.station, frames + 3));
    EXPECT_EQ(s.station.Grid().GetVerdict(), "PASS");
}

// Waits until `done` holds; false after `limit`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool WaitUnreadFrames(Station& station, std::uint64_t frames) {
    return WaitUntil([&] { return station.Step().UnreadFrames() >= frames; });
}

// A frame limit of 3 judges exactly 3 frames, however late the stop comes: the acquisition
// ends by itself after the third, and a restart (a reconnection) judges none more.
TEST(Acquisition, AFrameLimitJudgesExactlyThatManyFrames) {
    test::SimulatedStation s;
    s.station.Step().SetFrameLimit(3);
    ASSERT_EQ(s.station.OpenController(), 0);
    s.station.Startup().Join();
    ASSERT_TRUE(WaitFrames(s.station, 3));
    ASSERT_TRUE(WaitUntil([&] { return !s.station.Acquisition().Running(); }))
        << "acquisition still runs after the last frame";
    EXPECT_EQ(s.station.Step().Frames(), 3u);

    EXPECT_EQ(s.station.StopAcquisition(), 0);
    s.station.StartAcquisition();
    EXPECT_EQ(s.station.StopAcquisition(), 0);
    s.station.Acquisition().JoinAll();
    EXPECT_EQ(s.station.Step().Frames(), 3u);
}

TEST(Acquisition, UnplugMidStreamLeavesTheLoopRunningWithoutVerdicts) {
    test::SimulatedStation s;
    RunFrames(s, 2);
    const std::uint64_t judged = s.station.Step().Frames();
    s.devices.Controller().setPresent(false);
    ASSERT_TRUE(WaitUnreadFrames(s.station, 2));       // passes go on; nothing comes to judge
    EXPECT_LE(s.station.Step().Frames(), judged + 1);  // at most the frame that was under way
    EXPECT_EQ(s.station.Grid().GetVerdict(), "");
    EXPECT_FALSE(s.station.Grid().GetStatus(10, 10) & grid::NS_ZERO);  // no frame of zeros was judged
    EXPECT_EQ(s.station.Step().PlacementValue(), 30000);               // that of the last judged frame
    EXPECT_EQ(s.station.StopAcquisition(), 0);
}

class EventLog : public StationEvents {
  public:
    void Emit(const nlohmann::json& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<nlohmann::json> Named(const std::string& name) {
        std::lock_guard lock(mutex_);
        std::vector<nlohmann::json> found;
        for (const auto& e : events_)
            if (e.at("event") == name) found.push_back(e);
        return found;
    }

  private:
    std::mutex mutex_;
    std::vector<nlohmann::json> events_;
};

class CountingRequester : public RecordRequester {
  public:
    void RequestRecord(std::string_view, std::uint32_t) override { ++requests; }
    std::atomic<int> requests{0};
};

// A controller that stops answering in the middle of a run, with a good panel on the fixture and
// the buzzer sounding on a stable PASS: the frames it does not deliver get no verdict and change
// nothing the station drives — buzzer output, placement record, counters — and each run of
// failures is reported once.
TEST(Acquisition, FramesThatAreNotReadAreNotJudged) {
    test::SimulatedStation s;
    sim::BridgeReport settings = sim::VirtualBridge::factorySettings();
    settings[0] = 0x03;  // output enabled and inverted: sound on a stable PASS
    s.devices.Bridge().setSettingsBlock(settings);
    ASSERT_EQ(s.station.OpenBridge(), 0);
    EventLog events;
    CountingRequester records;
    ScanBuffer scans;
    ResultReporter reporter(s.station.Grid(), s.station.Bridge(), records, scans, &events);
    reporter.ApplySettings(PlacementSettings{}, ResultReporter::kConnectKeyboard);
    s.station.Step().SetReporter(&reporter);
    s.station.Step().SetEvents(&events);
    struct StopFirst {  // the acquisition thread ends before the reporter and the log go
        Station& station;
        ~StopFirst() { station.Shutdown(); }
    } stopFirst{s.station};

    RunFrames(s, 6);
    ASSERT_EQ(s.station.Grid().GetVerdict(), "PASS");
    ASSERT_EQ(s.devices.Bridge().statusBlock()[8], 1);  // the buzzer sounds
    ASSERT_EQ(records.requests, 1);

    sim::VirtualController& controller = s.devices.Controller();
    const auto failRun = [&](int run) {
        controller.setStreamSilent(true);
        const std::uint64_t unread = s.station.Step().UnreadFrames();
        ASSERT_TRUE(WaitUnreadFrames(s.station, unread + 1));
        const std::uint64_t judged = s.station.Step().Frames();
        const std::int32_t pass = s.station.Grid().GetPassCounter();
        s.devices.Bridge().setRecording(true);
        ASSERT_TRUE(WaitUnreadFrames(s.station, unread + 4));
        EXPECT_EQ(s.station.Grid().GetVerdict(), "");
        EXPECT_EQ(s.station.Step().Frames(), judged);
        EXPECT_EQ(s.station.Grid().GetPassCounter(), pass);
        EXPECT_TRUE(s.devices.Bridge().recordedReports().empty());  // the output is not touched
        EXPECT_EQ(s.devices.Bridge().statusBlock()[8], 1);
        EXPECT_EQ(records.requests, 1);
        s.devices.Bridge().setRecording(false);
        const auto errors = events.Named("error");
        ASSERT_EQ(errors.size(), static_cast<std::size_t>(run));  // one per run of failures
        EXPECT_EQ(errors.back().at("source"), "frame");
        EXPECT_EQ(errors.back().at("code"), -100);
        EXPECT_EQ(errors.back().at("frames"), judged);

        controller.setStreamSilent(false);
        const std::size_t verdicts = events.Named("verdict").size();
        RunFrames(s, 3);
        EXPECT_EQ(s.station.Grid().GetVerdict(), "PASS");
        EXPECT_EQ(events.Named("verdict").size(), verdicts + 1);  // judging again is announced
        EXPECT_EQ(records.requests, 1);                           // the same placement
    };
    failRun(1);
    failRun(2);
}

}  // namespace
}  // namespace zx
