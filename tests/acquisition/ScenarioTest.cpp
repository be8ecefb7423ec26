// Scenario files: what they describe and how bad ones are refused.

#include "sim/scenario/Scenario.h"

#include <gtest/gtest.h>

#include "sim/scenario/ScenarioPanel.h"

namespace zx::sim {
namespace {

using namespace std::chrono_literals;

// The JSON fills every section; one field from each is checked.
TEST(Scenario, ReadsEverySection) {
    const Scenario s = ParseScenario(nlohmann::json::parse(R"({
        "name": "n",
        "controller": {"version": 17, "build": 170, "touch": {"xOrigin": 2, "xSize": 20, "upper": 9, "lower": 8},
                       "keys": {"enable": true, "yOrigin": 45, "ySize": 4}, "corruptCrc": true},
        "panel": {"baseline": 1000, "noise": 0, "emptyLevel": 5, "placement": {"presentMs": 100, "absentMs": 50},
                  "defects": [{"x": 1, "y": 2, "kind": "zero"}, {"x": 3, "y": 4, "kind": "high", "value": 9000}]},
        "short": {"kind": 3, "y": 7},
        "timing": {"reportIntervalUs": 0},
        "bridge": {"present": false},
        "settings": {"OutPutSetting": {"Trigger": 500}}
    })"));
    EXPECT_EQ(s.identity.version, 17);
    EXPECT_EQ(s.touch.xOrigin, 2);
    EXPECT_EQ(s.touch.ySize, 52);  // not given: the default stays
    EXPECT_TRUE(s.keys.enable);
    EXPECT_TRUE(s.corruptCrc);
    ASSERT_EQ(s.defects.size(), 2u);
    EXPECT_EQ(s.defects[1].kind, NodeDefect::Kind::High);
    ASSERT_TRUE(s.shortedLine.has_value());
    EXPECT_EQ(s.shortedLine->y, 7);
    // The short gives only y, so x comes out as -1.
    EXPECT_EQ(s.shortedLine->x, -1);
    EXPECT_FALSE(s.bridgePresent);
    // Settings are kept as JSON and read back by key.
    EXPECT_EQ(s.settings["OutPutSetting"]["Trigger"], 500);
}

// Refused texts: a top-level array, an unknown defect kind, matrixX 300, negative noise and a
// string baseline. Each throws some std::exception; a missing file throws std::runtime_error.
TEST(Scenario, RefusesWhatItCannotMean) {
    for (const char* text : {R"([1, 2])", R"({"panel": {"defects": [{"kind": "warm"}]}})",
                             R"({"controller": {"matrixX": 300}})", R"({"panel": {"noise": -1}})",
                             R"({"panel": {"baseline": "high"}})"}) {
        EXPECT_THROW(ParseScenario(nlohmann::json::parse(text)), std::exception) << text;
    }
    EXPECT_THROW(LoadScenario("/nonexistent/scenario.json"), std::runtime_error);
}

// The placement cycle is 100 ms present plus 50 ms absent, 150 ms in all. At 10 ms a product is
// present, so every node reads the 30000 baseline except the defect.
TEST(ScenarioPanel, PlacementCyclesAndDefectsOnlyOnAProduct) {
    Scenario s;
    s.noise = 0;
    s.baseline = 30000;
    s.emptyLevel = 2000;
    s.presentMs = 100;
    s.absentMs = 50;
    s.defects = {{4, 6, NodeDefect::Kind::Low, 1234}};
    const auto start = ScenarioPanel::Clock::now();
    ScenarioPanel panel(s, start);
    const StreamFrame placed = panel.Frame(start + 10ms);
    EXPECT_EQ(placed[0], 30000);
    // Node (4, 6) lies at index 4 * 52 + 6 = 214, 52 being the default ySize.
    EXPECT_EQ(placed[4 * 52 + 6], 1234);
    // At 120 ms the panel is empty, so the defect node reads the empty level too.
    const StreamFrame empty = panel.Frame(start + 120ms);
    EXPECT_EQ(empty[0], 2000);
    EXPECT_EQ(empty[4 * 52 + 6], 2000);
    EXPECT_TRUE(panel.ProductPresent(start + 160ms));  // the next cycle
}

}  // namespace
}  // namespace zx::sim
