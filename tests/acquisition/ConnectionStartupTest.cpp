// The controller connection initialisation against the virtual controller: the areas it reads,
// the check, and the grid it shapes.

#include <gtest/gtest.h>

#include <QtGlobal>
#include <algorithm>
#include <functional>

#include "SimulatedStation.h"
#include "acquisition/ConnectionStartup.h"
#include "acquisition/StationEvents.h"
#include "device/controller/PanelAreas.h"

namespace zx {
namespace {

struct ShapeCase {
    const char* name;
    sim::ScenarioArea touch;
    sim::ScenarioArea keys;
    int rows;
    int columns;
    int groups;
};

class ConnectionShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ConnectionShape, GridFollowsTheControllerAreas) {
    sim::Scenario scenario = test::FastScenario();
    scenario.touch = GetParam().touch;
    scenario.keys = GetParam().keys;
    test::SimulatedStation s(scenario);
    // The transport is opened directly and the initialisation is called on this thread, so the
    // grid and the view calls can be checked at once, without the asynchronous chain that
    // OpenController starts.
    ASSERT_EQ(s.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    ASSERT_TRUE(s.station.Startup().InitialiseConnection());

    grid::CColorGrid& grid = s.station.Grid();
    EXPECT_EQ(grid.YCount(), GetParam().rows);
    EXPECT_EQ(grid.XCount(), GetParam().columns);
    EXPECT_EQ(grid.GroupCount(), GetParam().groups);
    const AreaPair areas = s.station.Areas().Get();
    // The area record must hold what the controller reported, field by field, not a local default.
    EXPECT_EQ(areas.touch.XORIGN, GetParam().touch.xOrigin);
    EXPECT_EQ(areas.touch.YSIZE, GetParam().touch.ySize);
    EXPECT_EQ(areas.touch.THRESUPPER, GetParam().touch.upper);
    EXPECT_EQ(areas.touch.THRESLOWER, GetParam().touch.lower);
    const auto calls = s.view.Calls();
    // Checked before indexing so that a short call list fails here instead of reading past its
    // end.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "ready:2.0.AB");
    EXPECT_EQ(calls[1], "settings:28000");
    EXPECT_EQ(calls[2], "repaint");
}

// The grid spans from 0 to the farthest end of the enabled areas. For TouchPart that is 3 + 40 =
// 43 rows and 2 + 20 = 22 columns. For TouchAndKeysBeyondIt the key rows end at 45 + 4 = 49 and
// the columns at max(20, 8) = 20. A touch area covering the whole 32 by 52 matrix yields no group,
// each partial area yields one.
INSTANTIATE_TEST_SUITE_P(
    Areas, ConnectionShape,
    ::testing::Values(ShapeCase{"WholeMatrix", {true, 0, 0, 32, 52, 32, 33000, 27000}, {false}, 52, 32, 0},
                      ShapeCase{"TouchPart", {true, 2, 3, 20, 40, 32, 33000, 27000}, {false}, 43, 22, 1},
                      ShapeCase{"TouchAndKeysBeyondIt",
                                {true, 0, 0, 20, 40, 32, 33000, 27000},
                                {true, 0, 45, 8, 4, 32, 33000, 27000},
                                49,
                                20,
                                2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A second initialisation after the controller's areas have changed (a parameter file written
// to it, another panel plugged in): the grid and its groups follow the new areas; nothing of the
// first shape stays.
struct Rect {
    // The defaulted equality lets EXPECT_EQ compare the read group rectangles with the expected
    // vector element by element.
    int x, y, xSize, ySize;
    bool operator==(const Rect&) const = default;
};

// The first areas shape the first initialisation; touch and keys are then written to the
// controller, and rows, columns and groups are expected after the second initialisation.
struct ReshapeCase {
    const char* name;
    sim::ScenarioArea firstTouch;
    sim::ScenarioArea firstKeys;
    AreaSetting touch;  // written to the controller before the second initialisation
    AreaSetting keys;
    int rows;
    int columns;
    std::vector<Rect> groups;
};

// Gives gtest the case name to print for a failing parameter, in place of a dump of the struct's
// bytes.
void PrintTo(const ReshapeCase& c, std::ostream* out) {
    *out << c.name;
}

class ConnectionReshape : public ::testing::TestWithParam<ReshapeCase> {};

TEST_P(ConnectionReshape, SecondInitialisationFollowsTheNewAreas) {
    const ReshapeCase& c = GetParam();
    sim::Scenario scenario = test::FastScenario();
    scenario.touch = c.firstTouch;
    scenario.keys = c.firstKeys;
    test::SimulatedStation s(scenario);
    ASSERT_EQ(s.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    ASSERT_TRUE(s.station.Startup().InitialiseConnection());

    // Written through the station's own protocol, so the second initialisation has to read the new
    // areas back from the controller for the expectations to hold.
    PanelAreas areas(s.station.Protocol());
    ASSERT_EQ(areas.WriteTouchArea(c.touch), 0);
    ASSERT_EQ(areas.WriteKeyArea(c.keys), 0);
    ASSERT_TRUE(s.station.Startup().InitialiseConnection());

    grid::CColorGrid& grid = s.station.Grid();
    EXPECT_EQ(grid.YCount(), c.rows);
    EXPECT_EQ(grid.XCount(), c.columns);
    std::vector<Rect> groups;
    // GetGroupRect fills the rectangle by index and returns false for an index it does not hold.
    for (int i = 0; i < grid.GroupCount(); ++i) {
        Rect r{};
        ASSERT_TRUE(grid.GetGroupRect(i, r.x, r.y, r.xSize, r.ySize));
        groups.push_back(r);
    }
    EXPECT_EQ(groups, c.groups);
}

constexpr sim::ScenarioArea kTouchPart{true, 2, 3, 20, 40, 32, 33000, 27000};
constexpr sim::ScenarioArea kNoKeys{false};
// A value-initialised AreaSetting is used as the switched-off key area, so those cases expect only
// the touch group.
constexpr AreaSetting kNoKeyArea{};

// In KeysMoved the keys end at row 42 + 3 = 45 and column 2 + 6 = 8, so the grid is 45 rows by
// max(20, 8) = 20 columns, with one group per area. WholeMatrixDropsTheGroup shows that a
// full-matrix touch area removes the group left over from the first shape.
INSTANTIATE_TEST_SUITE_P(
    Areas, ConnectionReshape,
    ::testing::Values(
        ReshapeCase{"OtherTouchPart",
                    kTouchPart,
                    kNoKeys,
                    {0, 0, 30, 50, 32, 1},
                    kNoKeyArea,
                    50,
                    30,
                    {{0, 0, 30, 50}}},
        ReshapeCase{
            "WholeMatrixDropsTheGroup", kTouchPart, kNoKeys, {0, 0, 32, 52, 32, 1}, kNoKeyArea, 52, 32, {}},
        ReshapeCase{"KeysSwitchedOff",
                    {true, 0, 0, 20, 40, 32, 33000, 27000},
                    {true, 0, 45, 8, 4, 32, 33000, 27000},
                    {0, 0, 20, 40, 32, 1},
                    kNoKeyArea,
                    40,
                    20,
                    {{0, 0, 20, 40}}},
        ReshapeCase{"KeysMoved",
                    {true, 0, 0, 20, 40, 32, 33000, 27000},
                    {true, 0, 45, 8, 4, 32, 33000, 27000},
                    {0, 0, 20, 40, 32, 1},
                    {2, 42, 6, 3, 32, 1},
                    45,
                    20,
                    {{0, 0, 20, 40}, {2, 42, 6, 3}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The key area starts at row 45, column 0, and is 8 columns by 4 rows, so rows 45 to 48 and
// columns 0 to 7 are masked. The two checks outside it sit one node past each edge.
TEST(ConnectionStartup, KeyNodesAreMasked) {
    sim::Scenario scenario = test::FastScenario();
    scenario.touch = {true, 0, 0, 20, 40, 32, 33000, 27000};
    scenario.keys = {true, 0, 45, 8, 4, 32, 33000, 27000};
    test::SimulatedStation s(scenario);
    ASSERT_EQ(s.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    ASSERT_TRUE(s.station.Startup().InitialiseConnection());
    EXPECT_TRUE(s.station.Grid().GetStatus(45, 0) & grid::NS_MASK);
    EXPECT_TRUE(s.station.Grid().GetStatus(48, 7) & grid::NS_MASK);
    EXPECT_FALSE(s.station.Grid().GetStatus(48, 8) & grid::NS_MASK);
    EXPECT_FALSE(s.station.Grid().GetStatus(44, 0) & grid::NS_MASK);
}

// A replugged controller runs the initialisation again, which reshapes the grid and so clears
// its sample limits: the station's limits must be back, or every node of a good panel fails
// the sample test after a replug.
TEST(ConnectionStartup, SampleLimitsAreBackAfterTheInitialisation) {
    test::SimulatedStation s;
    ASSERT_EQ(s.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    ASSERT_TRUE(s.station.Startup().InitialiseConnection());
    grid::CColorGrid& grid = s.station.Grid();
    SampleLimitSet& limits = s.station.Parameters().sampleLimits;
    // Limits are sized to the current grid and set node by node; the single 31000 node shows that
    // individual values come back, not just a uniform fill.
    limits.upper.resize(boost::extents[grid.YCount()][grid.XCount()]);
    limits.lower.resize(boost::extents[grid.YCount()][grid.XCount()]);
    std::fill_n(limits.upper.data(), limits.upper.num_elements(), 33000);
    std::fill_n(limits.lower.data(), limits.lower.num_elements(), 27000);
    limits.upper[7][5] = 31000;

    // A second initialisation reshapes the grid, which clears its limits, so matching them here
    // proves they were applied again.
    ASSERT_TRUE(s.station.Startup().InitialiseConnection());
    EXPECT_TRUE(grid.GetSampleUpper() == limits.upper);
    EXPECT_TRUE(grid.GetSampleLower() == limits.lower);

    // Limits of a smaller shape reach the nodes beyond it from the nearest node they cover,
    // never 0 (which would fail every panel there).
    limits.upper.resize(boost::extents[4][4]);
    // The upper limits shrink to 4 by 4, and the node at [3][3] is set to 31500. Node [7][5] lies
    // beyond the smaller shape and takes the value of the nearest covered node, [3][3]. Node
    // [3][2] lies inside it and keeps 33000. The lower limits keep the full shape.
    limits.upper[3][3] = 31500;
    ASSERT_TRUE(s.station.Startup().InitialiseConnection());
    EXPECT_EQ(grid.GetSampleUpper()[7][5], 31500);
    EXPECT_EQ(grid.GetSampleUpper()[3][2], 33000);
    EXPECT_TRUE(grid.GetSampleLower() == limits.lower);
}

// OpenController runs the start-up chain on its own thread, so the test waits for the refusal to
// be shown. The refusal must then be the only view call, end with the fixed closing text, and
// leave no acquisition thread.
TEST(ConnectionStartup, RefusedConfigurationStopsTheChainWithTheMessage) {
    sim::Scenario scenario = test::FastScenario();
    scenario.touch = {true, 0, 0, 40, 52, 32, 33000, 27000};  // wider than the 32 X lines
    test::SimulatedStation s(scenario);
    ASSERT_EQ(s.station.OpenController(), 0);
    ASSERT_TRUE(s.view.WaitFor("refused:"));
    s.station.Startup().Join();
    const auto calls = s.view.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].ends_with(",本程序即将退出！")) << calls[0];
    EXPECT_FALSE(s.station.Acquisition().HasThread());
}

TEST(ConnectionStartup, ChainEndsByStartingAcquisition) {
    test::SimulatedStation s;
    ASSERT_EQ(s.station.OpenController(), 0);
    // Start is called while the chain from OpenController is still running; the single "ready"
    // call shows it was not run twice.
    s.station.Startup().Start();  // a second start while the first chain runs does nothing
    s.station.Startup().Join();
    EXPECT_TRUE(s.station.Acquisition().HasThread());
    const auto calls = s.view.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ready:2.0.AB"), 1);
}

// A start-up that loses its controller at any one request: unplugged there, or let go by the
// replug countdown (which releases the waiting request and takes over, while a replugged
// controller may already answer again). What was read is not the controller's configuration,
// so nothing is judged (no fatal refusal of areas it never sent), nothing is shown and the
// area records keep what they held.
struct LossCase {
    const char* name;
    // Runs on the virtual controller at the chosen request and takes the controller away there.
    std::function<void(test::SimulatedStation&)> loss;
};

class ConnectionLost : public ::testing::TestWithParam<LossCase> {};

TEST_P(ConnectionLost, AtAnyRequestOfTheStartUpJudgesNothing) {
    // A probe station runs one whole start-up to count its requests, so the loop below can lose
    // the controller at each of them in turn.
    int requests = 0;
    {
        test::SimulatedStation probe;
        ASSERT_EQ(probe.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
        ASSERT_TRUE(probe.station.Startup().InitialiseConnection());
        requests = probe.devices.Controller().requestsTaken();
    }
    // More than five requests are required, so the loop is sure to cover several distinct steps of
    // the start-up.
    ASSERT_GT(requests, 5);
    for (int request = 1; request <= requests; ++request) {
        SCOPED_TRACE("lost at request " + std::to_string(request) + " of " + std::to_string(requests));
        test::SimulatedStation s;
        ASSERT_EQ(s.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
        const int rows = s.station.Grid().YCount();
        s.devices.Controller().atRequest(request, [&s] { GetParam().loss(s); });
        EXPECT_FALSE(s.station.Startup().InitialiseConnection());
        // A lost start-up shows nothing, leaves the touch area width at its default, and keeps the
        // grid's row count from before the start-up.
        EXPECT_EQ(s.view.Calls(), std::vector<std::string>{});
        EXPECT_EQ(s.station.Areas().Get().touch.XSIZE, AreaSetting{}.XSIZE);
        EXPECT_EQ(s.station.Grid().YCount(), rows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Losses, ConnectionLost,
    ::testing::Values(LossCase{"Unplugged",
                               [](test::SimulatedStation& s) { s.devices.Controller().setPresent(false); }},
                      LossCase{"LetGoByTheCountdown",
                               [](test::SimulatedStation& s) { s.station.Transport().SignalResponse(); }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Events as the headless mode would write them, and the trace lines, of one start-up.
class EventLog : public StationEvents {
  public:
    void Emit(const nlohmann::json& event) override { events.push_back(event); }
    std::vector<nlohmann::json> events;
};

// Qt takes a plain function pointer as its message handler, so captured lines go to a
// function-static vector. The destructor restores the previous handler and empties the vector, so
// the next test starts with no lines.
class TraceCapture {
  public:
    TraceCapture() { previous_ = qInstallMessageHandler(&TraceCapture::Keep); }
    ~TraceCapture() {
        qInstallMessageHandler(previous_);
        Lines().clear();
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

  private:
    static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) {
        Lines().push_back(text.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

// A controller whose stored CRC disagrees with its object table: the start-up goes on with the
// table as read, so the areas are the controller's own and their check tells what is wrong.
struct CrcCase {
    const char* name;
    sim::ScenarioArea touch;
    // An empty refusal means the areas are expected to be accepted; otherwise it holds the text
    // expected before the closing notice.
    std::string refusal;  // empty: accepted
};

void PrintTo(const CrcCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionWithWrongCrc : public ::testing::TestWithParam<CrcCase> {};

TEST_P(ConnectionWithWrongCrc, GoesOnWithTheTableAndReportsTheMismatch) {
    sim::Scenario scenario = test::FastScenario();
    scenario.corruptCrc = true;
    scenario.touch = GetParam().touch;
    test::SimulatedStation s(scenario);
    EventLog log;
    s.station.Startup().SetEvents(&log);
    TraceCapture trace;
    ASSERT_EQ(s.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);

    const bool accepted = s.station.Startup().InitialiseConnection();
    const auto calls = s.view.Calls();
    ASSERT_FALSE(calls.empty());
    if (GetParam().refusal.empty()) {
        EXPECT_TRUE(accepted);
        EXPECT_EQ(calls[0], "ready:2.0.AB");
        EXPECT_EQ(s.station.Grid().YCount(), GetParam().touch.ySize);
        EXPECT_EQ(s.station.Grid().XCount(), GetParam().touch.xSize);
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_EQ(calls[0], "refused:" + GetParam().refusal + ",本程序即将退出！");
    }
    // In both outcomes the area record holds the controller's own touch width, taken from the
    // table as read.
    EXPECT_EQ(s.station.Areas().Get().touch.XSIZE, GetParam().touch.xSize);

    // Exactly one event is expected: the CRC error. It carries both CRC values, which must differ,
    // and its message must appear exactly once among the Qt trace lines.
    ASSERT_EQ(log.events.size(), 1u);
    const nlohmann::json& error = log.events[0];
    EXPECT_EQ(error["event"], "error");
    EXPECT_EQ(error["source"], "controller");
    EXPECT_EQ(error["code"], 17);
    EXPECT_NE(error["storedCrc"], error["computedCrc"]);
    EXPECT_NE(error["message"].get<std::string>().find("CRC mismatch"), std::string::npos);
    EXPECT_EQ(std::count(TraceCapture::Lines().begin(), TraceCapture::Lines().end(), error["message"]), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ConnectionWithWrongCrc,
    ::testing::Values(CrcCase{"AreasFitTheMatrix", {true, 0, 0, 32, 52, 32, 33000, 27000}, ""},
                      CrcCase{"TouchAreaWiderThanTheMatrix",
                              {true, 0, 0, 40, 52, 32, 33000, 27000},
                              "屏体起始行值与行宽度值不能大于硬件行宽度限制"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// UsedExtent gives the farthest end, origin plus size, over the enabled areas, kept to eight bits.
// Touch only: 2 + 20 = 22. Both areas: max(20, 30 + 2) = 32. Neither area: 0. Touch at 200 + 100 =
// 300 wraps to 300 − 256 = 44.
TEST(ConnectionStartup, UsedExtentTakesTheEnabledAreasInEightBits) {
    struct Case {
        bool touch, key;
        int touchOrigin, touchSize, keyOrigin, keySize, expected;
    };
    for (const Case& c : {Case{true, false, 2, 20, 0, 0, 22}, Case{false, true, 0, 0, 5, 4, 9},
                          Case{true, true, 0, 20, 30, 2, 32}, Case{true, true, 0, 40, 30, 2, 40},
                          Case{false, false, 3, 4, 5, 6, 0}, Case{true, false, 200, 100, 0, 0, 44}}) {
        EXPECT_EQ(
            ConnectionStartup::UsedExtent(c.touch, c.touchOrigin, c.touchSize, c.key, c.keyOrigin, c.keySize),
            c.expected);
    }
}

}  // namespace
}  // namespace zx
