// Loading and saving parameter files on a station whose controller is the virtual one: a load
// reaches the controller (areas, thresholds, the backup command) and every part of the station,
// a refused file changes nothing anywhere, and a save after a load gives the same file.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "CaseNames.h"
#include "SimulatedStation.h"
#include "acquisition/AreaApplication.h"
#include "acquisition/ParameterFileLoad.h"
#include "acquisition/ParameterFileSave.h"
#include "device/controller/ObjectType.h"
#include "params/FileSizeLimit.h"
#include "params/ParameterFile.h"
#include "params/StationSettingsKeys.h"

namespace zx {
void PrintTo(const ParameterSet& set, std::ostream* os) {
    *os << "\n" << ParameterFileText(set);
}
}  // namespace zx

namespace zx::test {
namespace {

namespace fs = std::filesystem;

// A case is printed by its own name.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ParameterMatrix Filled(std::size_t rows, std::size_t columns, std::int32_t first) {
    ParameterMatrix m(boost::extents[rows][columns]);
    for (std::size_t i = 0; i < m.num_elements(); ++i) m.data()[i] = first + static_cast<std::int32_t>(i);
    return m;
}

// A panel type unlike the simulator's default set-up in every value: touch area X 2–21, Y 3–42
// (a grid of 43 × 28 with the keys at X 24–27, Y 3–10).
ParameterSet PanelType() {
    ParameterSet set;
    set.panel = {2, 3, 20, 40, 96, 1, 28000, 19000};
    set.key = {24, 3, 4, 8, 80, 1, 30000, 20000};
    set.configuration.SetUICOLORMODE(2);
    set.configuration.SetTESTMODE(1);
    set.marks[0].Set(kMarkTypeMask, 1, 5, 7);
    set.marks[1].Set(kMarkTypeKey, 1, 6, 8);
    set.marks[2].Set(kMarkTypeMask, 0, 7, 9);  // not enabled
    set.testMode = grid::TM_THRESHOLD | grid::TM_SAMPLE | grid::TM_ADJACENT;
    set.screenLimits = {7, 1, 31000, 1, 21000, 0, 6000, 1, 500, 0, 3000, 1};
    set.adjacentPercent = Filled(43, 28, 500);
    SampleLimitSet& s = set.sampleLimits;
    s.samples.resize(boost::extents[2][43][28]);
    for (std::size_t i = 0; i < s.samples.num_elements(); ++i)
        s.samples.data()[i] = 25000 + static_cast<int>(i % 97);
    s.average = Filled(43, 28, 25000);
    s.upper = Filled(43, 28, 28000);
    s.lower = Filled(43, 28, 22000);
    s.sampleList = Filled(3, 9, -1);
    s.parameterList = Filled(3, 8, 100);
    s.limitMode = 1;
    s.percent = 1250;
    s.upperOffset = 2100;
    s.lowerOffset = 1900;
    return set;
}

// Sample limits of the shape the set's own areas give, as a station saving that panel type
// writes them (a file whose limits do not fit its areas is refused).
void FitSampleLimitsToAreas(ParameterSet& set) {
    const auto [rows, columns] = AreaApplication::GridShape(set.panel, set.key);
    const auto r = static_cast<std::size_t>(rows);
    const auto c = static_cast<std::size_t>(columns);
    SampleLimitSet& s = set.sampleLimits;
    s.samples.resize(boost::extents[2][r][c]);
    std::fill_n(s.samples.data(), s.samples.num_elements(), 25000);
    s.average = Filled(r, c, 25000);
    s.upper = Filled(r, c, 28000);
    s.lower = Filled(r, c, 22000);
}

class ParameterFileStationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(s_.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
        ASSERT_TRUE(s_.station.Startup().InitialiseConnection());
    }
    fs::path Folder() const { return s_.folder.path().toStdString(); }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = Folder() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ParameterFileOutcome Load(const fs::path& file) {
        return ParameterFileLoad(s_.station, [](std::chrono::milliseconds) {}).Run(file);
    }
    ParameterSet Current() { return ParameterFileSave(s_.station).Current(); }
    std::vector<std::uint8_t> Object(std::uint8_t type, std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        s_.devices.Controller().registers().read(s_.devices.Controller().registers().address(type), bytes);
        return bytes;
    }
    std::vector<std::uint8_t> LimitEntry(std::uint8_t type) {
        std::vector<std::uint8_t> bytes(4);
        sim::ControllerRegisterMap& registers = s_.devices.Controller().registers();
        registers.read(registers.signalLimitAddress(type), bytes);
        return bytes;
    }

    SimulatedStation s_;
};

TEST_F(ParameterFileStationTest, LoadReachesTheControllerAndEveryPartOfTheStation) {
    const ParameterSet set = PanelType();
    const int backups = s_.devices.Controller().backups();
    const ParameterFileOutcome outcome = Load(Write("panel.xml", ParameterFileText(set)));
    ASSERT_EQ(outcome.result, ParameterFileOutcome::Result::Done) << outcome.message;
    EXPECT_EQ(outcome.message, "文件参数载入成功！");
    EXPECT_TRUE(outcome.restartAcquisition);

    // The controller: both areas, both limit entries, and the configuration backed up once.
    const std::vector<std::uint8_t> touch = Object(object::T9, 7);
    EXPECT_EQ(touch[0] & 0x01, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(touch.begin() + 1, touch.begin() + 5),
              (std::vector<std::uint8_t>{2, 3, 20, 40}));
    EXPECT_EQ(touch[6], 96);
    const std::vector<std::uint8_t> key = Object(object::T15, 7);
    EXPECT_EQ(key[0] & 0x01, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(key.begin() + 1, key.begin() + 5),
              (std::vector<std::uint8_t>{24, 3, 4, 8}));
    EXPECT_EQ(key[6], 80);
    EXPECT_EQ(LimitEntry(object::T9),
              (std::vector<std::uint8_t>{28000 & 0xFF, 28000 >> 8, 19000 & 0xFF, 19000 >> 8}));
    EXPECT_EQ(LimitEntry(object::T15),
              (std::vector<std::uint8_t>{30000 & 0xFF, 30000 >> 8, 20000 & 0xFF, 20000 >> 8}));
    EXPECT_EQ(s_.devices.Controller().backups(), backups + 1);

    // The station: areas read back from the controller, the grid shaped after them, and every
    // other value where it belongs.
    ParameterSet now = Current();
    EXPECT_EQ(now, set);
    grid::CColorGrid& grid = s_.station.Grid();
    EXPECT_EQ(grid.YCount(), 43);
    EXPECT_EQ(grid.XCount(), 28);
    EXPECT_EQ(grid.GroupCount(), 2);
    EXPECT_EQ(grid.GetDisplayStyle(), 2);
    EXPECT_EQ(grid.GetSampleUpper()[42][27], 28000 + 42 * 28 + 27);
    EXPECT_EQ(grid.GetSampleLower()[0][0], 22000);
    EXPECT_EQ(grid.GetStatus(7, 5), grid::NS_MASK);  // the marks hold on the reshaped grid
    EXPECT_EQ(grid.GetStatus(8, 6), grid::NS_KEY);
    EXPECT_EQ(grid.GetStatus(9, 7), grid::NS_TOUCH);
    std::int32_t viewMode = 0;
    ASSERT_EQ(s_.station.Store().ReadDword(kScreenThresholdKey, "ViewMode", viewMode), 0);
    EXPECT_EQ(viewMode, 7);
    EXPECT_FALSE(s_.station.Step().DifferenceMode());
}

TEST_F(ParameterFileStationTest, SaveAfterLoadGivesTheSameFile) {
    const fs::path loaded = Write("panel.xml", ParameterFileText(PanelType()));
    ASSERT_EQ(Load(loaded).result, ParameterFileOutcome::Result::Done);
    const fs::path saved = Folder() / "saved.xml";
    const ParameterFileOutcome outcome = ParameterFileSave(s_.station).Run(saved);
    EXPECT_EQ(outcome.result, ParameterFileOutcome::Result::Done);
    EXPECT_EQ(outcome.message, "文件参数保存成功！");
    EXPECT_EQ(ReadText(saved), ReadText(loaded));
}

// A node the file's matrix does not cover takes the nearest covered node's percentage.
TEST_F(ParameterFileStationTest, FileOfSmallerAdjacentMatrixReachesEveryNode) {
    ParameterSet set = PanelType();
    set.panel = {0, 0, 30, 20, 96, 1, 28000, 19000};  // a grid of 20 × 30
    set.key.ENABLE = 0;
    set.adjacentPercent = ParameterMatrix(boost::extents[10][10]);
    std::fill_n(set.adjacentPercent.data(), 100, 777);
    set.adjacentPercent[9][3] = 555;
    FitSampleLimitsToAreas(set);
    ASSERT_EQ(Load(Write("panel.xml", ParameterFileText(set))).result, ParameterFileOutcome::Result::Done);
    grid::CColorGrid& grid = s_.station.Grid();
    ASSERT_EQ(grid.YCount(), 20);
    ASSERT_EQ(grid.XCount(), 30);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(grid.GetAdjacentPercent(y, x), (y >= 9 && x == 3) ? 555 : 777) << y << "," << x;
    }
}

// The grid is sized after the file's areas before the percentages go in, not after the areas
// the station had: a station with a small panel loading a full-size panel type keeps them all.
TEST_F(ParameterFileStationTest, AdjacentPercentagesReachNodesBeyondThePreviousAreas) {
    ParameterSet small = PanelType();
    small.panel = {1, 1, 5, 6, 96, 1, 28000, 19000};
    small.key.ENABLE = 0;
    FitSampleLimitsToAreas(small);
    ASSERT_EQ(Load(Write("small.xml", ParameterFileText(small))).result, ParameterFileOutcome::Result::Done);
    ASSERT_EQ(s_.station.Grid().YCount(), 7);

    ParameterSet full = PanelType();
    full.panel = {0, 0, 32, 52, 96, 1, 28000, 19000};
    full.key.ENABLE = 0;
    full.adjacentPercent = Filled(52, 32, 1000);
    FitSampleLimitsToAreas(full);
    ASSERT_EQ(Load(Write("full.xml", ParameterFileText(full))).result, ParameterFileOutcome::Result::Done);
    EXPECT_EQ(s_.station.Grid().GetAdjacentPercentMatrix(), full.adjacentPercent);
}

// Bit 0x10 is what a station saving in difference mode writes (17): a file never switches
// judging off, and never switches the operator's difference mode off either. A save in
// difference mode writes the bit as the stations on the line do.
TEST_F(ParameterFileStationTest, DifferenceBitOfAFileLeavesDifferenceModeToTheOperator) {
    ParameterSet set = PanelType();
    set.testMode = grid::TM_THRESHOLD | grid::TM_DIFFERENCE;
    ASSERT_EQ(Load(Write("on.xml", ParameterFileText(set))).result, ParameterFileOutcome::Result::Done);
    EXPECT_FALSE(s_.station.Step().DifferenceMode());
    EXPECT_EQ(s_.station.Grid().GetTestMode(), grid::TM_THRESHOLD);
    EXPECT_EQ(Current().testMode, grid::TM_THRESHOLD);

    s_.station.SetDifferenceMode(true);
    EXPECT_EQ(Current().testMode, grid::TM_THRESHOLD | grid::TM_DIFFERENCE);
    set.testMode = grid::TM_THRESHOLD | grid::TM_ADJACENT;
    ASSERT_EQ(Load(Write("off.xml", ParameterFileText(set))).result, ParameterFileOutcome::Result::Done);
    EXPECT_TRUE(s_.station.Step().DifferenceMode());
    EXPECT_EQ(s_.station.Grid().GetTestMode(), grid::TM_THRESHOLD | grid::TM_ADJACENT | grid::TM_DIFFERENCE);
}

// Sample limits of another shape than the grid of the file's own areas would fail every node:
// the file is refused, naming both shapes (the rest of "changes nothing" is RefusedFileTest's).
TEST_F(ParameterFileStationTest, SampleLimitsThatDoNotFitTheFilesAreasAreNamedInTheRefusal) {
    ParameterSet set = PanelType();  // areas giving a grid of 43 × 28
    set.sampleLimits.lower = Filled(52, 32, 22000);
    const fs::path file = Write("misfit.xml", ParameterFileText(set));
    const ParameterFileOutcome outcome = Load(file);
    EXPECT_EQ(outcome.result, ParameterFileOutcome::Result::Refused);
    EXPECT_EQ(outcome.message, "文件参数载入失败！\n" + file.string() + "\n采样上下限的尺寸（52×32）与文件区域的屏幕（43×28）不符");
}

// The replug countdown empties the grid; the start-up that follows derives it from the
// station's record again, adjacent percentages and test modes included, so the panel is judged
// as before and a file saved afterwards keeps them.
TEST_F(ParameterFileStationTest, SetUpIsTheSameAfterTheCountdownAndTheStartUp) {
    const ParameterSet set = PanelType();
    ASSERT_EQ(Load(Write("panel.xml", ParameterFileText(set))).result, ParameterFileOutcome::Result::Done);
    s_.station.Grid().SetSize(0, 0);
    ASSERT_TRUE(s_.station.Startup().InitialiseConnection());
    EXPECT_EQ(s_.station.Grid().GetAdjacentPercentMatrix(), set.adjacentPercent);
    EXPECT_EQ(s_.station.Grid().GetTestMode(), set.testMode);
    EXPECT_EQ(Current(), set);
}

// A save that cannot be written says where and why, and the file there stays as it was.
TEST_F(ParameterFileStationTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
    const fs::path file = Write("panel.xml", "the panel type saved last week\n");
    const auto entries = [this] {
        return std::distance(fs::directory_iterator(Folder()), fs::directory_iterator());
    };
    const auto before = entries();
    ParameterFileOutcome outcome;
    {
        FileSizeLimit full(64);  // the write fails part way, as on a full disk
        outcome = ParameterFileSave(s_.station).Run(file);
    }
    EXPECT_EQ(outcome.result, ParameterFileOutcome::Result::Failed);
    EXPECT_EQ(outcome.message, "保存文件失败！\n" + file.string() + "\n" + std::strerror(EFBIG));
    EXPECT_EQ(ReadText(file), "the panel type saved last week\n");
    EXPECT_EQ(entries(), before);  // no temporary file left behind
}

// ---- refused files change nothing ---------------------------------------------------------------

struct RefusedCase {
    const char* name;
    std::function<std::string()> file;
    std::string message;  // the whole message, or its start when it ends with the problem
    bool exact;
};

std::string Text(const std::function<void(ParameterSet&)>& change) {
    ParameterSet set = PanelType();
    change(set);
    return ParameterFileText(set);
}

class RefusedFileTest : public ParameterFileStationTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, ChangesNothing) {
    // The station already holds a panel type of its own, so that "nothing" is something.
    ParameterSet before = PanelType();
    before.panel = {0, 0, 32, 52, 90, 1, 27000, 18000};
    before.key.ENABLE = 0;
    before.marks[3].Set(kMarkTypeKey, 1, 1, 1);
    before.adjacentPercent = Filled(52, 32, 10);
    FitSampleLimitsToAreas(before);
    ASSERT_EQ(Load(Write("before.xml", ParameterFileText(before))).result,
              ParameterFileOutcome::Result::Done);
    s_.station.Parameters().configuration.value = 0xF1;  // bits 4–7 too, which no file carries
    const ParameterSet station = Current();
    const std::size_t writes = s_.devices.Controller().memoryWrites().size();
    const int backups = s_.devices.Controller().backups();
    const std::string store = ReadText(s_.devices.StoreFile().toStdString());

    const fs::path file = Write("refused.xml", GetParam().file());
    const ParameterFileOutcome outcome = Load(file);
    EXPECT_EQ(outcome.result, ParameterFileOutcome::Result::Refused);
    EXPECT_TRUE(outcome.restartAcquisition);
    if (GetParam().exact) {
        EXPECT_EQ(outcome.message, GetParam().message);
    } else {
        EXPECT_TRUE(outcome.message.starts_with(GetParam().message + "\n" + file.string() + "\n"))
            << outcome.message;
    }
    EXPECT_EQ(Current(), station);
    EXPECT_EQ(s_.station.Parameters().configuration.value, 0xF1);
    EXPECT_EQ(s_.devices.Controller().memoryWrites().size(), writes);
    EXPECT_EQ(s_.devices.Controller().backups(), backups);
    EXPECT_EQ(ReadText(s_.devices.StoreFile().toStdString()), store);
    EXPECT_EQ(s_.station.Grid().YCount(), 52);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedCase{"NewerVersion",
                    [] {
                        const std::string text = Text([](ParameterSet&) {});
                        std::string newer = text;
                        newer.replace(newer.find("<item>27</item>"), 15, "<item>28</item>");
                        return newer;
                    },
                    "文件版本不正确,载入失败！", true},
        RefusedCase{"TouchOriginPastTheMatrix",
                    [] { return Text([](ParameterSet& set) { set.panel.XORIGN = 32, set.panel.XSIZE = 4; }); },
                    "屏体起始行值不能大于行宽度值", true},
        RefusedCase{
            "KeysInsideTheTouchArea",
            [] { return Text([](ParameterSet& set) { set.key = {3, 4, 2, 2, 80, 1, 30000, 20000}; }); },
            "按键范围不能设置在屏内 左上左下右上右下 角超限", true},
        RefusedCase{
            "EqualThresholds",
            [] { return Text([](ParameterSet& set) { set.panel.THRESLOWER = set.panel.THRESUPPER; }); },
            "触摸屏下限值不能大于上限值", true},
        RefusedCase{"SampleLimitsOfAnotherShape",
                    [] { return Text([](ParameterSet& set) { set.sampleLimits.upper = Filled(52, 32, 28000); }); },
                    "文件参数载入失败！", false},
        RefusedCase{"Truncated",
                    [] {
                        const std::string text = Text([](ParameterSet&) {});
                        return text.substr(0, text.size() / 2);
                    },
                    "文件参数载入失败！", false},
        RefusedCase{"Garbage", [] { return std::string("PK\x03\x04 not a parameter file"); },
                    "文件参数载入失败！", false},
        RefusedCase{"HugeDimension",
                    [] {
                        std::string text =
                            Text([](ParameterSet& set) { set.adjacentPercent = ParameterMatrix(); });
                        const std::string dims =
                            "<ADJACRNYARRYEXT>\n\t<count>2</count>\n\t<item_version>0</item_version>\n"
                            "\t<item>0</item>";
                        text.replace(
                            text.find(dims), dims.size(),
                            "<ADJACRNYARRYEXT>\n\t<count>2</count>\n\t<item_version>0</item_version>\n"
                            "\t<item>2147483647</item>");
                        return text;
                    },
                    "文件参数载入失败！", false}),
    CaseName());

TEST_F(ParameterFileStationTest, ControllerThatRefusesAWriteIsToldAndNotBackedUp) {
    const int backups = s_.devices.Controller().backups();
    const fs::path file = Write("panel.xml", ParameterFileText(PanelType()));
    // The controller refuses the load's first request (reading the touch limits' enable byte).
    s_.devices.Controller().replaceNextAnswer(sim::UsbReport{0x01, 0x02});
    const ParameterFileOutcome outcome = Load(file);
    EXPECT_EQ(outcome.result, ParameterFileOutcome::Result::Failed);
    EXPECT_NE(outcome.message.find("写入控制器失败"), std::string::npos) << outcome.message;
    EXPECT_EQ(s_.devices.Controller().backups(), backups);
    EXPECT_TRUE(outcome.restartAcquisition);
}

}  // namespace
}  // namespace zx::test
