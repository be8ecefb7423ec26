// The adjacent-node limits as the operator sets them: the dialog's texts and its integer check,
// the three flows putting the percentage on exactly their nodes (judged afterwards with the
// example limits), and the whole-panel flow with its switch on a simulated full-matrix panel.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "../DialogSupport.h"
#include "../MainWindowSupport.h"
#include "CaseNames.h"
#include "acquisition/AreaRecords.h"
#include "acquisition/ParameterFileSave.h"
#include "app/window/StationMenus.h"
#include "app/adjacent/AdjacentCommands.h"
#include "params/StationParameters.h"
#include "app/adjacent/CAdjacentDlg.h"
#include "grid/ColorGrid.h"

namespace zx {
namespace {

using testing_support::Control;
using testing_support::RecordingMessages;

// One row of the scope-text table: `name` only labels the generated test, `scope` and `base` go to
// DescribeAdjacentScope, and the last two fields are the exact texts expected back.
struct TextCase {
    const char* name;
    AdjacentScope scope;
    int base;
    const char* description;
    const char* caption;
};

class AdjacentScopeTexts : public ::testing::TestWithParam<TextCase> {};

// Both texts are compared whole, so a change of one character in the dialog's wording or
// coordinate format breaks the matching row.
TEST_P(AdjacentScopeTexts, DescribeTheNodesBeingSet) {
    const TextCase& c = GetParam();
    const auto texts = DescribeAdjacentScope(c.scope, c.base);
    EXPECT_EQ(texts.description, c.description);
    EXPECT_EQ(texts.caption, c.caption);
}

// Each pair is shown as tx then rx, each plus `base`: with base 1 the corner 51, 31 reads tx=52,
// rx=32. Corners are printed as given and not sorted, as the rectangle row's (10, 2)-(3, 20)
// shows. A kind of 7, which names no scope, falls back to the general description and the bare
// caption.
INSTANTIATE_TEST_SUITE_P(
    Scopes, AdjacentScopeTexts,
    ::testing::Values(
        TextCase{"node",
                 {AdjacentScope::kNode, 7, 5, 0, 0, 12},
                 0,
                 "当前选择点(tx=7,rx=5)",
                 "相邻点数据比较(单点设置)"},
        TextCase{"whole touch area numbered from 1",
                 {AdjacentScope::kTouchArea, 0, 0, 51, 31, 0},
                 1,
                 "当前选择范围(tx=1,rx=1)-(tx=52,rx=32)",
                 "相邻点数据比较(所有触摸区域设置)"},
        TextCase{"rectangle",
                 {AdjacentScope::kRectangle, 10, 2, 3, 20, 0},
                 0,
                 "当前选择范围(tx=10,rx=2)-(tx=3,rx=20)",
                 "相邻点数据比较(所选区域设置)"},
        TextCase{"unknown scope",
                 {7, 1, 1, 1, 1, 0},
                 0,
                 "所选区内所有的点与这个点相邻周围四个点的数据偏差监控，监控偏差超出设置范围的不能出PASS。",
                 "相邻点数据比较"}),
    [](const ::testing::TestParamInfo<TextCase>& c) { return test::NameFromText(c.param.name); });

// The dialog opens on percent 12 with base 0, so the edit shows "12" and the description names the
// node at tx=0, rx=0.
TEST(CAdjacentDlg, TakesAWholeNumberAndRefusesOtherText) {
    RecordingMessages messages;
    CAdjacentDlg dialog({AdjacentScope::kNode, 0, 0, 0, 0, 12}, 0, messages);
    auto* edit = Control<QLineEdit>(dialog, 1098);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(Control<QPlainTextEdit>(dialog, 1017)->toPlainText(),
              QString::fromUtf8("当前选择点(tx=0,rx=0)"));
    // The dialog is shown first so that isVisible() can tell a refused accept, which leaves it
    // open, from one that closes it.
    dialog.show();
    // Letters, a decimal, empty text, and 99999999999, which does not fit a 32-bit int, are each
    // refused. The dialog stays open, keeps 12 and adds one message per attempt, four in all.
    for (const char* refused : {"abc", "12.5", "", "99999999999"}) {
        edit->setText(QString::fromUtf8(refused));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << refused;
        EXPECT_EQ(dialog.Percent(), 12) << refused;
    }
    ASSERT_EQ(messages.shown.size(), 4u);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Please enter an integer."));
    // Surrounding spaces are accepted, and so is a negative number. The dialog does no range
    // check, so -5 comes back as the percent.
    edit->setText(QStringLiteral(" -5 "));  // any integer: the test decides what it means
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Percent(), -5);
}

// A 6 × 8 grid at 200 with a touch area over lines y 1 … 4, x 1 … 6; the operator answers
// `answer` (none: cancel) and the asked scopes are kept.
class AdjacentFlows : public ::testing::Test {
  protected:
    // The group is placed with AddGroup(1, 1, 6, 4, 0), that is x then y then width then height,
    // and the AreaPair describes the same touch area again. The commands can therefore find it
    // both on the grid and in the area records. Thresholds 0 … 1000 let every node at 200 pass, so
    // only the adjacent check can flag one.
    AdjacentFlows() {
        grid.SetSize(6, 8);
        grid.AddGroup(1, 1, 6, 4, 0);
        grid.ApplyGroup(0, true);
        grid.SetTestMode(grid::TM_THRESHOLD);
        grid.SetPanelThresholds(0, 1000);
        AreaPair pair;
        pair.touch = {.XORIGN = 1, .YORIGN = 1, .XSIZE = 6, .YSIZE = 4, .ENABLE = 1};
        areas.Set(pair);
    }
    // Stands in for the dialog: each call is recorded, and std::nullopt plays the operator's
    // cancel.
    std::optional<int> Ask(const AdjacentScope& scope) {
        asked.push_back(scope);
        return answer;
    }
    // Nodes holding `hundredths`.
    int NodesWith(std::int32_t hundredths) {
        int n = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) n += grid.GetAdjacentPercent(y, x) == hundredths ? 1 : 0;
        return n;
    }
    // The node's verdict with a right neighbour at `neighbour` and every other node at 200.
    std::uint32_t Judge(int y, int x, std::int32_t neighbour) {
        grid::IntMatrix frame = grid::MakeIntMatrix(6, 8);
        std::fill_n(frame.data(), frame.num_elements(), 200);
        frame[y][x + 1] = neighbour;
        grid.ChangeCheckMask(grid::CHK_ALL, 0);
        grid.EvaluateFrame(frame);
        return grid.GetStatus(y, x) & (grid::NS_HIGH | grid::NS_LOW);
    }

    grid::CColorGrid grid;
    AreaRecords areas;
    StationParameters parameters;
    std::optional<int> answer = 10;
    std::vector<AdjacentScope> asked;
    // Declared after `grid`, `areas` and `parameters`, so those members are built before the
    // commands receive them.
    AdjacentCommands commands{grid, areas, parameters, [this](const AdjacentScope& s) { return Ask(s); }};
};

// The operator is asked once, with the touch area's bounds (y 1 … 4, x 1 … 6) and a start value of
// 0. All 48 nodes then take 1000, not only the 24 nodes inside the area.
TEST_F(AdjacentFlows, WholeTouchAreaSetsEveryNodeOfTheGridAndSwitchesTheTestOn) {
    commands.WholeTouchArea();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, AdjacentScope::kTouchArea);
    EXPECT_EQ((std::array{asked[0].firstY, asked[0].firstX, asked[0].lastY, asked[0].lastX}),
              (std::array{1, 1, 4, 6}));
    EXPECT_EQ(asked[0].percent, 0);
    EXPECT_EQ(NodesWith(1000), 48);
    // Switching the test on adds TM_ADJACENT and keeps the threshold bit that was already set.
    EXPECT_EQ(grid.GetTestMode(), grid::TM_THRESHOLD | grid::TM_ADJACENT);
    // The station's record holds what the grid judges with.
    EXPECT_EQ(parameters.testMode, grid::TM_THRESHOLD | grid::TM_ADJACENT);
    EXPECT_EQ(parameters.adjacentPercent, grid.GetAdjacentPercentMatrix());
    EXPECT_EQ(Judge(2, 3, 220), 0u);
    EXPECT_EQ(Judge(2, 3, 221), grid::NS_HIGH);
}

TEST_F(AdjacentFlows, RectangleSetsExactlyItsNodes) {
    // The corners (3, 4) and (2, 2) are put in order, giving rows 2 … 3 and columns 2 … 4: 2 × 3 =
    // 6 nodes.
    commands.Rectangle(3, 4, 2, 2);  // drawn from the lower right
    EXPECT_EQ(asked.at(0).kind, AdjacentScope::kRectangle);
    EXPECT_EQ(NodesWith(1000), 6);
    for (int y = 2; y <= 3; ++y)
        for (int x = 2; x <= 4; ++x) EXPECT_EQ(grid.GetAdjacentPercent(y, x), 1000) << y << "," << x;
    EXPECT_TRUE(commands.TestEnabled());
    EXPECT_EQ(Judge(2, 2, 220), 0u);
    EXPECT_EQ(Judge(2, 2, 221), grid::NS_HIGH);
    EXPECT_EQ(Judge(2, 5, 221), grid::NS_HIGH);  // (2, 5) kept 0 %: its neighbour 221 is beyond it
}

TEST_F(AdjacentFlows, NodeStartsFromItsPercentageAndSetsOnlyItself) {
    // The record starts empty and is sized to the grid here before one cell can be written.
    parameters.adjacentPercent.resize(boost::extents[grid.YCount()][grid.XCount()]);
    parameters.adjacentPercent[2][3] = 1250;  // 12.5 %
    grid.LoadAdjacentPercent(parameters.adjacentPercent);
    answer = std::nullopt;
    commands.Node(2, 3);
    // The 1250 hundredths are offered as 12, because the fraction is cut off.
    EXPECT_EQ(asked.at(0).percent, 12);
    EXPECT_EQ(grid.GetAdjacentPercent(2, 3), 1250);  // cancelled
    answer = 12;                                     // OK without a change
    commands.Node(2, 3);
    // Accepting the offered 12 unchanged still writes 1200, so the .5 % is lost.
    EXPECT_EQ(grid.GetAdjacentPercent(2, 3), 1200);
    answer = 10;
    commands.Node(2, 3);
    EXPECT_EQ(NodesWith(1000), 1);
    EXPECT_EQ(parameters.adjacentPercent, grid.GetAdjacentPercentMatrix());
    // The mode is set here directly so that Judge applies only the adjacent check.
    grid.SetTestMode(grid::TM_ADJACENT);
    EXPECT_EQ(Judge(2, 3, 220), 0u);
    EXPECT_EQ(Judge(2, 3, 221), grid::NS_HIGH);
}

TEST_F(AdjacentFlows, NodeOutsideEveryAreaIsIgnored) {
    // (0, 0) lies outside the touch area, which starts at 1, and row 6 is past the last of the 6
    // rows. Neither call asks the operator.
    commands.Node(0, 0);
    commands.Node(6, 0);  // outside the grid
    EXPECT_TRUE(asked.empty());
    grid.ClearGroups();  // a full-matrix panel has no areas: every node may be set
    commands.Node(0, 0);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(AdjacentFlows, CancelChangesNeitherTheTestNorAnyNode) {
    answer = std::nullopt;
    // With both flows cancelled, the record's matrix keeps zero elements: nothing sized it, let
    // alone wrote it.
    commands.WholeTouchArea();
    commands.Rectangle(1, 1, 4, 6);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(NodesWith(0), 48);
    EXPECT_EQ(grid.GetTestMode(), grid::TM_THRESHOLD);
    EXPECT_EQ(parameters.testMode, grid::TM_THRESHOLD);
    EXPECT_EQ(parameters.adjacentPercent.num_elements(), 0u);
}

TEST_F(AdjacentFlows, SwitchTogglesOnlyTheAdjacentBit) {
    // Each toggle flips TM_ADJACENT alone and copies the resulting mode into the station's record.
    commands.ToggleTest();
    EXPECT_EQ(grid.GetTestMode(), grid::TM_THRESHOLD | grid::TM_ADJACENT);
    EXPECT_EQ(parameters.testMode, grid::TM_THRESHOLD | grid::TM_ADJACENT);
    commands.ToggleTest();
    EXPECT_EQ(grid.GetTestMode(), grid::TM_THRESHOLD);
    EXPECT_EQ(parameters.testMode, grid::TM_THRESHOLD);
}

// The simulated panel's touch area is the whole matrix, and one node reads 28000 among
// neighbours at 30000: inside the thresholds, 6.7 % below its neighbours.
TEST(AdjacentOnTheStation, WholePanelAtFivePercentFailsTheLowNodeAndTheSwitchTurnsItOff) {
    using namespace testing_support;
    // One low node at x 5, y 7 with value 28000, on a panel otherwise near 30000 with noise of 20.
    SimulatedWindow w(FastScenario(
        {{"panel",
          {{"noise", 20}, {"defects", {{{"x", 5}, {"y", 7}, {"kind", "low"}, {"value", 28000}}}}}}}));
    ShowConnected(w);
    Station& station = *w.window->GetStation();
    ASSERT_EQ(station.Grid().GroupCount(), 0);
    // Waiting for PASS first means that a later FAIL can come only from the new limit.
    ASSERT_TRUE(WaitFor([&] { return station.Grid().GetVerdict() == "PASS"; }));

    QString range;
    ASSERT_TRUE(
        WithDialog<CAdjacentDlg>([&] { w.window->findChild<QAction*>(QStringLiteral("32851"))->trigger(); },
                                 [&](CAdjacentDlg& dialog) {
                                     range = Control<QPlainTextEdit>(dialog, 1017)->toPlainText();
                                     Control<QLineEdit>(dialog, 1098)->setText(QStringLiteral("5"));
                                     Control<QPushButton>(dialog, 1)->click();
                                 }));
    // Here the range counts from 0, so the whole 52 × 32 matrix reads as 0 … 51 and 0 … 31.
    EXPECT_EQ(range, QString::fromUtf8("当前选择范围(tx=0,rx=0)-(tx=51,rx=31)"));
    // 5 % is stored as 500 hundredths, shown on the last node of the range.
    EXPECT_EQ(station.Grid().GetAdjacentPercent(51, 31), 500);
    const ParameterSet saved = ParameterFileSave(station).Current();  // what a parameter file keeps
    EXPECT_EQ(saved.adjacentPercent[51][31], 500);
    EXPECT_TRUE(saved.testMode & grid::TM_ADJACENT);
    // The low node is 2000 away from neighbours at 30000, about 6.7 % or more, which exceeds 5 %.
    // As in Judge, the node whose neighbour is above it is marked NS_HIGH.
    EXPECT_TRUE(WaitFor([&] { return station.Grid().GetVerdict() == "FAIL"; }));
    EXPECT_TRUE(station.Grid().GetStatus(7, 5) & grid::NS_HIGH);

    QAction* enable = w.window->findChild<QAction*>(QStringLiteral("32853"));
    // aboutToShow refreshes the menu's check marks, so it is emitted before each isChecked() read.
    emit w.window->Menus().Edit()->aboutToShow();
    EXPECT_TRUE(enable->isChecked());
    enable->trigger();
    emit w.window->Menus().Edit()->aboutToShow();
    EXPECT_FALSE(enable->isChecked());
    EXPECT_TRUE(WaitFor([&] { return station.Grid().GetVerdict() == "PASS"; }));
}

}  // namespace
}  // namespace zx
