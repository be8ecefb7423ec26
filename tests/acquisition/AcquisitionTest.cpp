// Frames from the virtual panel through the per-frame step into the grid.

#include <gtest/gtest.h>

#include <thread>

#include "SimulatedStation.h"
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

TEST(Acquisition, UnplugMidStreamLeavesTheLoopRunningOnZeroFrames) {
    test::SimulatedStation s;
    RunFrames(s, 2);
    s.devices.Controller().setPresent(false);
    RunFrames(s, 2);  // passes go on with all-zero frames: no product is seen
    EXPECT_EQ(s.station.Step().PlacementValue(), 0);
    EXPECT_TRUE(s.station.Grid().GetStatus(10, 10) & grid::NS_ZERO);
    EXPECT_EQ(s.station.StopAcquisition(), 0);
}

}  // namespace
}  // namespace zx
