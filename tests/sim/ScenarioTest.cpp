// Scenario files: what they describe and how bad ones are refused.

#include "sim/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "sim/scenario/ScenarioPanel.h"

namespace zx::sim {
namespace {

using namespace std::chrono_literals;

// One document touches every section at once. The checks cover values that were read, defaults
// kept where a key is absent, and optional parts that became present.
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
    // 52 matches the 52 Y lines per X used by the frame index x * 52 + y in the tests below.
    EXPECT_EQ(s.touch.ySize, 52);  // not given: the default stays
    EXPECT_TRUE(s.keys.enable);
    EXPECT_TRUE(s.corruptCrc);
    ASSERT_EQ(s.defects.size(), 2u);
    EXPECT_EQ(s.defects[1].kind, NodeDefect::Kind::High);
    ASSERT_TRUE(s.shortedLine.has_value());
    EXPECT_EQ(s.shortedLine->y, 7);
    // The short section gave only y, so x reads -1, the lowest value short.x accepts.
    EXPECT_EQ(s.shortedLine->x, -1);
    EXPECT_FALSE(s.bridgePresent);
    EXPECT_EQ(s.settings["OutPutSetting"]["Trigger"], 500);
}

// A controller of another matrix comes with that matrix as its touch area, as docs/simulator.md
// says; sizes given in the touch area win.
TEST(Scenario, TouchAreaWithoutSizesIsTheWholeMatrix) {
    // With matrixY 17 and no touch sizes, the touch area is 32 by 17. When a size is given, as
    // ySize 9 below, it overrides the matrix.
    const Scenario shortMatrix = ParseScenario(nlohmann::json::parse(R"({"controller": {"matrixY": 17}})"));
    EXPECT_EQ(shortMatrix.touch.xSize, 32);
    EXPECT_EQ(shortMatrix.touch.ySize, 17);
    const Scenario sized =
        ParseScenario(nlohmann::json::parse(R"({"controller": {"matrixY": 17, "touch": {"ySize": 9}}})"));
    EXPECT_EQ(sized.touch.ySize, 9);
}

TEST(Scenario, RefusesWhatItCannotMean) {
    // Each text is refused for a different reason: a top-level array, an unknown defect kind, a
    // matrix size over 255, negative noise, and a baseline given as text. Only std::exception is
    // required here; the exact messages are checked by RefusedScenario.
    for (const char* text : {R"([1, 2])", R"({"panel": {"defects": [{"kind": "warm"}]}})",
                             R"({"controller": {"matrixX": 300}})", R"({"panel": {"noise": -1}})",
                             R"({"panel": {"baseline": "high"}})"}) {
        EXPECT_THROW(ParseScenario(nlohmann::json::parse(text)), std::exception) << text;
    }
    EXPECT_THROW(LoadScenario("/nonexistent/scenario.json"), std::runtime_error);
}

// A scenario that is refused, and what its error says: the key at fault and what it must be.
struct RefusedCase {
    const char* name;
    const char* text;
    const char* message;
};

class RefusedScenario : public ::testing::TestWithParam<RefusedCase> {};

// The message must match exactly, so any change in wording breaks these cases. Key paths are
// joined with dots, and array elements appear as [index].
TEST_P(RefusedScenario, NamesTheKeyAndWhatItMustBe) {
    try {
        ParseScenario(nlohmann::json::parse(GetParam().text));
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// 4294967328 is 2^32 + 32, which would wrap to 32 if narrowed to 32 bits, so it must be refused
// rather than read as 32. Placement durations are capped at 86400000 ms each, so presentMs at
// 2147483647 is refused first. In the defect list the first defect {"y": 1} passes and the second
// fails on x 32, because x runs from 0 to 31. Booleans are not accepted as setting values; only
// 32-bit integers or texts are.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedScenario,
    ::testing::Values(
        RefusedCase{"NotAnObject", R"([1, 2])", "a scenario must be an object"},
        RefusedCase{"MisspeltKey", R"({"panle": {}})", "panle is not a scenario key"},
        RefusedCase{"MisspeltNestedKey", R"({"controller": {"touch": {"xsize": 3}}})",
                    "controller.touch.xsize is not a scenario key"},
        RefusedCase{"NameNotAText", R"({"name": 5})", "name must be a text"},
        RefusedCase{"SectionNotAnObject", R"({"controller": 3})", "controller must be an object"},
        RefusedCase{"MatrixSizeBeyondThirtyTwoBits", R"({"controller": {"matrixX": 4294967328}})",
                    "controller.matrixX must be an integer from 0 to 255"},
        RefusedCase{"MatrixSizeBeyondAByte", R"({"controller": {"matrixY": 256}})",
                    "controller.matrixY must be an integer from 0 to 255"},
        RefusedCase{"AreaOriginNegative", R"({"controller": {"keys": {"xOrigin": -1}}})",
                    "controller.keys.xOrigin must be an integer from 0 to 255"},
        RefusedCase{"AreaLimitBeyondSixteenBits", R"({"controller": {"touch": {"upper": 65536}}})",
                    "controller.touch.upper must be an integer from 0 to 65535"},
        RefusedCase{"FlagAsNumber", R"({"controller": {"corruptCrc": 1}})",
                    "controller.corruptCrc must be true or false"},
        RefusedCase{"BaselineThatOverflowsWithNoise", R"({"panel": {"baseline": 2147483647}})",
                    "panel.baseline must be an integer from 0 to 65535"},
        RefusedCase{"NoiseAsText", R"({"panel": {"noise": "80"}})",
                    "panel.noise must be an integer from 0 to 65535"},
        RefusedCase{"NoiseWithAFraction", R"({"panel": {"noise": 80.5}})",
                    "panel.noise must be an integer from 0 to 65535"},
        RefusedCase{"NoiseNegative", R"({"panel": {"noise": -1}})",
                    "panel.noise must be an integer from 0 to 65535"},
        RefusedCase{"SeedNegative", R"({"panel": {"seed": -1}})",
                    "panel.seed must be an integer from 0 to 4294967295"},
        RefusedCase{"PlacementCycleThatOverflows",
                    R"({"panel": {"placement": {"presentMs": 2147483647, "absentMs": 2147483647}}})",
                    "panel.placement.presentMs must be an integer from 0 to 86400000"},
        RefusedCase{"DefectsNotAnArray", R"({"panel": {"defects": {"x": 1}}})",
                    "panel.defects must be an array of objects"},
        RefusedCase{"DefectNotAnObject", R"({"panel": {"defects": [3]}})",
                    "panel.defects[0] must be an object"},
        RefusedCase{"DefectOutsideTheStream", R"({"panel": {"defects": [{"y": 1}, {"x": 32}]}})",
                    "panel.defects[1].x must be an integer from 0 to 31"},
        RefusedCase{"DefectOfUnknownKind", R"({"panel": {"defects": [{"kind": "warm"}]}})",
                    R"(panel.defects[0].kind must be one of "low", "high", "zero", "noisy")"},
        RefusedCase{"ShortOfUnknownKind", R"({"short": {"kind": 4}})",
                    "short.kind must be an integer from 1 to 3"},
        RefusedCase{"ShortedLineBeyondAByte", R"({"short": {"x": 255}})",
                    "short.x must be an integer from -1 to 254"},
        RefusedCase{"PowerFaultAsNumber", R"({"selfTest": {"powerFault": 1}})",
                    "selfTest.powerFault must be true or false"},
        RefusedCase{"ReferenceNodeOutsideTheStream", R"({"references": {"nodes": [{"x": 32}]}})",
                    "references.nodes[0].x must be an integer from 0 to 31"},
        RefusedCase{"FingerSweepStandingStill", R"({"fingerSweep": {"stepMs": 0}})",
                    "fingerSweep.stepMs must be an integer from 1 to 86400000"},
        RefusedCase{"FingerSweepRaisingTheSignal", R"({"fingerSweep": {"depth": -5}})",
                    "fingerSweep.depth must be an integer from 0 to 32767"},
        RefusedCase{"ReportIntervalNegative", R"({"timing": {"reportIntervalUs": -5}})",
                    "timing.reportIntervalUs must be an integer from 0 to 1000000"},
        RefusedCase{"BridgePresentAsText", R"({"bridge": {"present": "yes"}})",
                    "bridge.present must be true or false"},
        RefusedCase{"HotplugAsAnObject", R"({"hotplug": {"a": 1}})", "hotplug must be an array of objects"},
        RefusedCase{"HotplugStepWithAnUnknownKey", R"({"hotplug": [{"a": 1}]})",
                    "hotplug[0].a is not a scenario key"},
        RefusedCase{"HotplugTimeNegative", R"({"hotplug": [{"atMs": -1}]})",
                    "hotplug[0].atMs must be an integer from 0 to 86400000"},
        RefusedCase{"HotplugOfAnUnknownDevice", R"({"hotplug": [{"device": "printer"}]})",
                    R"(hotplug[0].device must be one of "controller", "bridge")"},
        RefusedCase{"SettingsAsAnArray", R"({"settings": [1, 2]})", "settings must be an object"},
        RefusedCase{"SettingsOfAnUnknownKey", R"({"settings": {"OutputSetting": {"Trigger": 1}}})",
                    "settings.OutputSetting is not a key of the station settings"},
        RefusedCase{"SettingsKeyNotAnObject", R"({"settings": {"OutPutSetting": 1}})",
                    "settings.OutPutSetting must be an object"},
        RefusedCase{
            "SettingNestedDeeper", R"({"settings": {"OutPutSetting": {"Trigger": {"a": 1}}}})",
            "settings.OutPutSetting.Trigger must be an integer from -2147483648 to 2147483647 or a text"},
        RefusedCase{
            "SettingBeyondThirtyTwoBits", R"({"settings": {"OutPutSetting": {"Trigger": 4294967296}}})",
            "settings.OutPutSetting.Trigger must be an integer from -2147483648 to 2147483647 or a text"},
        RefusedCase{"SettingAsABoolean", R"({"settings": {"DiffMode": {"Enable": true}}})",
                    "settings.DiffMode.Enable must be an integer from -2147483648 to 2147483647 or a text"}),
    [](const ::testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

TEST(Scenario, TakesEveryValueAtTheEndsOfItsRange) {
    const Scenario s = ParseScenario(nlohmann::json::parse(R"({
        "controller": {"family": 255, "matrixX": 0, "touch": {"xSize": 255, "upper": 65535, "lower": 0}},
        "panel": {"baseline": 65535, "noise": 65535, "emptyLevel": 0, "seed": 4294967295,
                  "placement": {"presentMs": 86400000, "absentMs": 86400000},
                  "defects": [{"x": 31, "y": 51, "value": 65535, "firstMs": 86400000}]},
        "short": {"kind": 1, "x": 254, "y": -1},
        "timing": {"reportIntervalUs": 1000000},
        "hotplug": [{"atMs": 86400000, "device": "bridge", "plugged": true}],
        "settings": {"ScannerSetting/Connect": {"Type": 2147483647, "Name": "x"},
                     "ScannerSetting\\FileRecoder\\Attribute\\Counter": {"CounterNum": -2147483648}}
    })"));
    EXPECT_EQ(s.identity.family, 255);
    EXPECT_EQ(s.seed, 4294967295u);
    EXPECT_EQ(s.presentMs, 86400000);
    EXPECT_EQ(s.shortedLine->x, 254);
    ASSERT_EQ(s.hotplug.size(), 1u);
    EXPECT_TRUE(s.hotplug[0].plugged);

    // The panel of the extremes reads within 16 bits, with no overflow on the way.
    ScenarioPanel panel(s);
    // An hour in lies inside the first 86400000 ms of the first placement. So the defect at x 31,
    // y 51, index 31 * 52 + 51, shows its value 65535, even with baseline and noise both at 65535.
    const StreamFrame frame = panel.Frame(ScenarioPanel::Clock::now() + std::chrono::hours(1));
    EXPECT_EQ(frame[31 * 52 + 51], 65535);
}

TEST(Scenario, ReadsTheKeysOfTheTestersOwnCheck) {
    const Scenario s = ParseScenario(nlohmann::json::parse(R"({
        "selfTest": {"powerFault": true},
        "references": {"level": 17000, "noise": 0, "nodes": [{"x": 4, "y": 9, "value": 18500}]},
        "fingerSweep": {"startMs": 50, "stepMs": 20, "radius": 8, "depth": 300, "repeat": false}
    })"));
    EXPECT_TRUE(s.powerFault);
    ASSERT_TRUE(s.fingerSweep.has_value());
    EXPECT_EQ(s.fingerSweep->radius, 8);
    EXPECT_FALSE(s.fingerSweep->repeat);

    ScenarioPanel panel(s);
    const StreamFrame references = panel.References();
    // Index 4 * 52 + 9 is node x 4, y 9, which takes its listed value. An unlisted node such as
    // index 0 takes the level 17000, and with no references section the level is 16000.
    EXPECT_EQ(references[4 * 52 + 9], 18500);
    EXPECT_EQ(references[0], 17000);
    EXPECT_EQ(ParseScenario(nlohmann::json::object()).references.level, 16000);
}

// The finger rests on each place for stepMs; over one pass its places touch every node, and a
// node it does not touch does not change.
TEST(FingerSweep, CoversEveryNodeInOnePassAlongItsPath) {
    const FingerSweep sweep({.startMs = 100, .stepMs = 10, .radius = 2, .depth = 250, .repeat = false});
    EXPECT_EQ(sweep.Places(), 7 * 11);  // 5-line squares over 32 × 52 lines

    std::array<bool, kStreamValues> touched{};
    for (int place = 0; place < sweep.Places(); ++place) {
        // Place p spans 100 + 10p to 110 + 10p ms. Sampling 5 ms in puts each sample well inside
        // one place.
        const SignalFrame frame = sweep.Frame(std::chrono::milliseconds(100 + place * 10 + 5));
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // Sweep frames hold only the change the finger makes: 0 off the finger and -depth
            // under it.
            ASSERT_TRUE(frame[i] == 0 || frame[i] == -250) << i;
            touched[i] = touched[i] || frame[i] == -250;
        }
    }
    EXPECT_TRUE(std::all_of(touched.begin(), touched.end(), [](bool t) { return t; }));

    // Not yet started, and lifted after the last place.
    const auto untouched = [](const SignalFrame& f) {
        return std::all_of(f.begin(), f.end(), [](auto v) { return v == 0; });
    };
    EXPECT_TRUE(untouched(sweep.Frame(50ms)));
    // 100 + 77 * 10 = 870 ms is where the last place ends, so the finger is lifted by then.
    EXPECT_TRUE(untouched(sweep.Frame(std::chrono::milliseconds(100 + 77 * 10))));
    // The second row of places runs back: its first place is at the far X end.
    EXPECT_EQ(sweep.Frame(std::chrono::milliseconds(100 + 7 * 10))[31 * 52 + 5], -250);
}

TEST(FingerSweep, StartsAgainWhenRepeating) {
    const FingerSweep sweep({.startMs = 0, .stepMs = 10, .radius = 8, .depth = 20, .repeat = true});
    // With repeat on, time Places() * 10 + 1 ms wraps to 1 ms, which falls in place 0 again.
    EXPECT_EQ(sweep.Frame(std::chrono::milliseconds(sweep.Places() * 10 + 1)), sweep.Frame(1ms));
}

// Requiring at least one file keeps an empty or wrong ZX_SCENARIO_DIR from passing with no checks
// at all.
TEST(Scenario, EveryShippedScenarioIsAccepted) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZX_SCENARIO_DIR)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        EXPECT_NO_THROW(LoadScenario(entry.path())) << entry.path();
    }
    EXPECT_GT(files, 0);
}

// A scenario file in a temporary folder, removed with the test.
class ScenarioFile : public ::testing::Test {
  protected:
    // The folder name carries the process id and the test name, so concurrent runs and different
    // tests never share a file.
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("zx-scenario-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::create_directories(folder);
        file = folder / "scenario.json";
    }
    // remove_all clears the folder and its file even when the test fails.
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before LoadScenario reads it.
    void Write(const std::string& text) const { std::ofstream(file) << text; }

    std::filesystem::path folder;
    std::filesystem::path file;
};

// The error must carry both the file path and the depth text, showing that a nesting failure from
// the file is reported with the path added.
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

// The cycle is 150 ms: 100 ms present, then 50 ms absent. At 10 ms a product is present, so node 0
// reads the baseline 30000 and the defect at x 4, y 6 reads 1234. At 120 ms no product is present,
// and every node, the defect included, reads emptyLevel 2000. At 160 ms, 10 ms into the next
// cycle, a product is present again.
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

// A noisy node wanders within its own amount around the level; the others keep it.
TEST(ScenarioPanel, NoisyNodeWandersWithinItsAmount) {
    // Noise is 0, so neighbour x 5, y 6 stays exactly at 30000. The noisy node stays within 30000
    // ± 300, and more than 10 distinct readings in 50 frames shows it really varies.
    const Scenario s = ParseScenario(nlohmann::json::parse(R"({
        "panel": {"baseline": 30000, "noise": 0, "defects": [{"x": 5, "y": 7, "kind": "noisy", "value": 300}]}
    })"));
    ScenarioPanel panel(s);
    std::set<std::uint16_t> readings;
    for (int i = 0; i < 50; ++i) {
        const StreamFrame frame = panel.Frame(ScenarioPanel::Clock::now());
        EXPECT_EQ(frame[5 * 52 + 6], 30000);
        EXPECT_GE(frame[5 * 52 + 7], 29700);
        EXPECT_LE(frame[5 * 52 + 7], 30300);
        readings.insert(frame[5 * 52 + 7]);
    }
    EXPECT_GT(readings.size(), 10u);
}

// The cycle is 1500 ms: 1000 ms present, then 500 ms absent. The settling defect shows only in the
// first 300 ms of each placement, at 0 to 299 ms and 1500 to 1799 ms. The high defect has no
// firstMs and shows for the whole of each placement. At 1200 ms, with no product, both nodes read
// emptyLevel 2000.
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
    // A negative firstMs is refused like any other negative time.
    EXPECT_THROW(ParseScenario(nlohmann::json::parse(R"({"panel": {"defects": [{"firstMs": -1}]}})")),
                 std::exception);
}

}  // namespace
}  // namespace zx::sim
