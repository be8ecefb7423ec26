// Scenario files: what they describe and how bad ones are refused.

#include "sim/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "sim/scenario/ScenarioPanel.h"

namespace zx::sim {
namespace {

using namespace std::chrono_literals;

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
    EXPECT_EQ(s.shortedLine->x, -1);
    EXPECT_FALSE(s.bridgePresent);
    EXPECT_EQ(s.settings["OutPutSetting"]["Trigger"], 500);
}

TEST(Scenario, RefusesWhatItCannotMean) {
    for (const char* text : {R"([1, 2])", R"({"panel": {"defects": [{"kind": "warm"}]}})",
                             R"({"controller": {"matrixX": 300}})", R"({"panel": {"noise": -1}})",
                             R"({"panel": {"baseline": "high"}})"}) {
        EXPECT_THROW(ParseScenario(nlohmann::json::parse(text)), std::exception) << text;
    }
    EXPECT_THROW(LoadScenario("/nonexistent/scenario.json"), std::runtime_error);
}

// A scenario file in a temporary folder, removed with the test.
class ScenarioFile : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("zx-scenario-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::create_directories(folder);
        file = folder / "scenario.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Write(const std::string& text) const { std::ofstream(file) << text; }

    std::filesystem::path folder;
    std::filesystem::path file;
};

TEST_F(ScenarioFile, SettingsNestedTenThousandLevelsDeepAreRefusedNamingTheFile) {
    std::string settings;
    for (int i = 0; i < 10000; ++i) settings += "{\"k\":";
    settings += "1" + std::string(10000, '}');
    Write("{\"settings\": " + settings + "}");
    try {
        LoadScenario(file);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("nested deeper than"), std::string::npos) << message;
    }
}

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
    EXPECT_EQ(placed[4 * 52 + 6], 1234);
    const StreamFrame empty = panel.Frame(start + 120ms);
    EXPECT_EQ(empty[0], 2000);
    EXPECT_EQ(empty[4 * 52 + 6], 2000);
    EXPECT_TRUE(panel.ProductPresent(start + 160ms));  // the next cycle
}

TEST(ScenarioPanel, ASettlingDefectShowsOnlyInTheFirstMomentsOfEachPlacement) {
    const Scenario s = ParseScenario(nlohmann::json::parse(R"({
        "panel": {"baseline": 30000, "noise": 0, "emptyLevel": 2000,
                  "placement": {"presentMs": 1000, "absentMs": 500},
                  "defects": [{"x": 1, "y": 2, "kind": "low", "value": 1234, "firstMs": 300},
                              {"x": 3, "y": 4, "kind": "high", "value": 40000}]}
    })"));
    const auto start = ScenarioPanel::Clock::now();
    ScenarioPanel panel(s, start);
    const struct {
        int atMs;
        std::uint16_t settling;  // node (1, 2)
        std::uint16_t always;    // node (3, 4)
    } cases[] = {{0, 1234, 40000},   {299, 1234, 40000},  {300, 30000, 40000}, {999, 30000, 40000},
                 {1200, 2000, 2000}, {1500, 1234, 40000}, {1799, 1234, 40000}, {1800, 30000, 40000}};
    for (const auto& c : cases) {
        const StreamFrame frame = panel.Frame(start + std::chrono::milliseconds(c.atMs));
        EXPECT_EQ(frame[1 * 52 + 2], c.settling) << c.atMs << " ms";
        EXPECT_EQ(frame[3 * 52 + 4], c.always) << c.atMs << " ms";
    }
    EXPECT_THROW(ParseScenario(nlohmann::json::parse(R"({"panel": {"defects": [{"firstMs": -1}]}})")),
                 std::exception);
}

}  // namespace
}  // namespace zx::sim
