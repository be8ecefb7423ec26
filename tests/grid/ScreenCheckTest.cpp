// The screen check inside EvaluateFrame, its texts, lines and notices.
#include <gtest/gtest.h>

#include "GridTestUtil.h"
#include "grid/ScreenCheck.h"

namespace zx::grid {
namespace {

using test::Arm;
using test::Frame;
using test::RecordingListener;

// Every check switch is on and every limit is wide enough (max 1000, min 0, range 1000, spread
// 1000) for the four-node figures to pass. ViewMode 1 sets bit 0, which keeps the lines visible.
// Each table row changes only the fields it tests, starting from this base.
ScreenLimits AllOn() {
    ScreenLimits l;
    l.ViewMode = 1;
    l.ScreenThresholdEnable = 1;
    l.RawdataMax = 1000;
    l.RawdataMaxEnable = 1;
    l.RawdataMin = 0;
    l.RawdataMinEnable = 1;
    l.RawdataRange = 1000;
    l.RawdataRangeEnable = 1;
    l.RawdataVariance = 1000;
    l.RawdataVarianceEnable = 1;
    return l;
}

// The range that appears in the texts is max minus min: 203 - 200 = 3. The third field is never
// printed by these tests, and the spread 258 is judged against RawdataVariance.
const AreaStats kFourNodeStats{203, 200, 200, 258};

// A passing check returns false and replaces the earlier "old" text rather than appending to it.
// Each enabled figure gets a visible blue line that ends in a space, and the joined text is those
// pieces in the order max, min, range, spread.
TEST(ScreenCheck, TextsOfFourNodeFigures) {
    std::array<TextLine, 4> lines;
    std::string text = "old";
    EXPECT_FALSE(RunScreenCheck(AllOn(), kFourNodeStats, lines, text));
    EXPECT_EQ(text, "最大值=203 最小值=200 最大-最小值=3 均方差=258 ");
    EXPECT_EQ(lines[STAT_MAX], (TextLine{true, "最大值=203 ", COLOUR_BLUE}));
    EXPECT_EQ(lines[STAT_MIN], (TextLine{true, "最小值=200 ", COLOUR_BLUE}));
    EXPECT_EQ(lines[STAT_RANGE], (TextLine{true, "最大-最小值=3 ", COLOUR_BLUE}));
    EXPECT_EQ(lines[STAT_SPREAD], (TextLine{true, "均方差=258 ", COLOUR_BLUE}));
}

// name labels failure output, fails is the expected return value of RunScreenCheck, and text is
// the expected joined text; the lines are not checked by the table.
struct FigureCase {
    const char* name;
    ScreenLimits limits;
    AreaStats stats;
    bool fails;
    const char* text;
};

class ScreenCheckTable : public ::testing::TestWithParam<FigureCase> {};

TEST_P(ScreenCheckTable, JudgesAndFormats) {
    const FigureCase& c = GetParam();
    std::array<TextLine, 4> lines;
    std::string text;
    EXPECT_EQ(RunScreenCheck(c.limits, c.stats, lines, text), c.fails) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
}

// The lambdas capture nothing, so they convert to this function pointer. Each row copies AllOn and
// applies one edit, so it states only what it changes.
ScreenLimits With(void (*change)(ScreenLimits&)) {
    ScreenLimits l = AllOn();
    change(l);
    return l;
}

// Limits are inclusive: a max of 203 against limit 203 passes, while limit 202 fails and appends
// "(NG)" to that figure. The range row gives 270 - 200 = 70, above 50. With a discard value set, a
// range no larger than it (400 ≤ 500, 3 ≤ 3) marks the spread "(忽略)" instead of judging it. A
// range of 3 above a discard value of 2 judges it again: 258 > 1 fails.
INSTANTIATE_TEST_SUITE_P(
    Figures, ScreenCheckTable,
    ::testing::Values(
        FigureCase{"max equal to limit passes", With([](ScreenLimits& l) { l.RawdataMax = 203; }), kFourNodeStats, false,
                   "最大值=203 最小值=200 最大-最小值=3 均方差=258 "},
        FigureCase{"max above limit", With([](ScreenLimits& l) { l.RawdataMax = 202; }), kFourNodeStats, true,
                   "最大值=203(NG) 最小值=200 最大-最小值=3 均方差=258 "},
        FigureCase{"min equal passes", With([](ScreenLimits& l) { l.RawdataMin = 200; }), kFourNodeStats, false,
                   "最大值=203 最小值=200 最大-最小值=3 均方差=258 "},
        FigureCase{"min below limit", With([](ScreenLimits& l) { l.RawdataMin = 201; }), kFourNodeStats, true,
                   "最大值=203 最小值=200(NG) 最大-最小值=3 均方差=258 "},
        FigureCase{"range 70 over 50", With([](ScreenLimits& l) { l.RawdataRange = 50; }), AreaStats{270, 200, 235, 0},
                   true, "最大值=270 最小值=200 最大-最小值=70(NG) 均方差=0 "},
        FigureCase{"spread above limit", With([](ScreenLimits& l) { l.RawdataVariance = 257; }), kFourNodeStats, true,
                   "最大值=203 最小值=200 最大-最小值=3 均方差=258(NG) "},
        FigureCase{"spread discarded when range small",
                   With([](ScreenLimits& l) {
                       // A spread limit of 1 would fail 632, so only the discard rule lets this
                       // row pass.
                       l.RawdataVariance = 1;
                       l.RawdataRangeDiscardVariance = 500;
                       l.RawdataRangeDiscardVarianceEnable = 1;
                   }),
                   AreaStats{600, 200, 400, 632}, false, "最大值=600 最小值=200 最大-最小值=400 均方差=632(忽略) "},
        FigureCase{"discard applies even with spread switch off",
                   With([](ScreenLimits& l) {
                       // The spread switch is off, yet the spread is still printed and still
                       // marked as ignored, because range 3 is not above discard 3.
                       l.RawdataVarianceEnable = 0;
                       l.RawdataRangeDiscardVariance = 3;
                       l.RawdataRangeDiscardVarianceEnable = 1;
                   }),
                   kFourNodeStats, false, "最大值=203 最小值=200 最大-最小值=3 均方差=258(忽略) "},
        FigureCase{"range above the discard value judges the spread",
                   With([](ScreenLimits& l) {
                       l.RawdataVariance = 1;
                       l.RawdataRangeDiscardVariance = 2;
                       l.RawdataRangeDiscardVarianceEnable = 1;
                   }),
                   kFourNodeStats, true, "最大值=203 最小值=200 最大-最小值=3 均方差=258(NG) "},
        FigureCase{"switches off",
                   With([](ScreenLimits& l) {
                       // These three switches remove max, min and range from the text entirely;
                       // the spread stays because its switch is still on.
                       l.RawdataMaxEnable = 0;
                       l.RawdataMinEnable = 0;
                       l.RawdataRangeEnable = 0;
                       // A max limit of -5 would fail 203 if it were judged, so the pass shows
                       // that a switched-off figure is not evaluated.
                       l.RawdataMax = -5;
                   }),
                   kFourNodeStats, false, "均方差=258 "},
        FigureCase{"minus one figures fail a minimum of 0", AllOn(), AreaStats{-1, -1, -1, -1}, true,
                   "最大值=-1 最小值=-1(NG) 最大-最小值=0 均方差=-1 "}),
    test::CaseName());

// A failing figure's line is red and carries "(NG)". A switched-off figure's line is hidden, with
// empty text and red colour. An ignored spread shows grey.
TEST(ScreenCheck, LineColoursAndHiding) {
    std::array<TextLine, 4> lines;
    std::string text;
    ScreenLimits l = AllOn();
    l.RawdataMin = 201;
    l.RawdataRangeEnable = 0;
    l.RawdataRangeDiscardVariance = 3;
    l.RawdataRangeDiscardVarianceEnable = 1;
    RunScreenCheck(l, kFourNodeStats, lines, text);
    EXPECT_EQ(lines[STAT_MIN], (TextLine{true, "最小值=200(NG) ", COLOUR_RED}));
    EXPECT_EQ(lines[STAT_RANGE], (TextLine{false, "", COLOUR_RED}));
    EXPECT_EQ(lines[STAT_SPREAD], (TextLine{true, "均方差=258(忽略) ", COLOUR_GREY}));
    // ViewMode bit 0 clear: every line hidden, the figures still judge.
    l.ViewMode = 6;
    // ViewMode 6 clears bit 0, so every line is hidden, but min 200 < 201 still fails and the call
    // returns true. The text keeps every enabled figure with its marks.
    EXPECT_TRUE(RunScreenCheck(l, kFourNodeStats, lines, text));
    for (const TextLine& line : lines) EXPECT_EQ(line, (TextLine{false, "", COLOUR_RED}));
    EXPECT_EQ(text, "最大值=203 最小值=200(NG) 均方差=258(忽略) ");
}

// Each test gets a 2 × 2 grid whose panel thresholds 0..100000 let every node value used here
// pass. The listener records the notices the grid sends during EvaluateFrame.
class ScreenCheckInGrid : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetListener(&listener);
        grid.SetSize(2, 2);
        grid.SetPanelThresholds(0, 100000);
        Arm(grid);
    }
    CColorGrid grid;
    RecordingListener listener;
};

// The frame's figures are max 270 and min 200, giving a range of 70 > 50. This adds RF_PANEL_FAIL
// to RF_ACTIVE, turns the range line red, and makes the verdict FAIL.
TEST_F(ScreenCheckInGrid, FailingFigureFailsTheFrame) {
    ScreenLimits l = AllOn();
    l.RawdataRange = 50;
    grid.SetScreenLimits(l);
    grid.EvaluateFrame(Frame({{200, 270}, {230, 240}}));
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE | RF_PANEL_FAIL);
    EXPECT_EQ(grid.GetStatisticText(), "最大值=270 最小值=200 最大-最小值=70(NG) 均方差=279 ");
    EXPECT_EQ(grid.GetStatisticLines()[STAT_RANGE], (TextLine{true, "最大-最小值=70(NG) ", COLOUR_RED}));
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");
}

// With limit 0 the first frame of 500s produces text. Switching the whole check off then leaves
// only RF_ACTIVE, empty text and hidden lines, even though 500 would break the max limit.
TEST_F(ScreenCheckInGrid, DisabledHidesEverythingAndCannotFail) {
    ScreenLimits l = AllOn();
    l.RawdataMax = 0;
    grid.SetScreenLimits(l);
    grid.EvaluateFrame(Frame(2, 2, 500));
    EXPECT_FALSE(grid.GetStatisticText().empty());
    l.ScreenThresholdEnable = 0;
    grid.SetScreenLimits(l);
    grid.EvaluateFrame(Frame(2, 2, 500));
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    EXPECT_EQ(grid.GetStatisticText(), "");
    for (const TextLine& line : grid.GetStatisticLines()) EXPECT_EQ(line, (TextLine{false, "", COLOUR_RED}));
}

// In difference mode the frame is not screen-checked, so the flags stay 0 and the verdict is PASS.
// The grid records one limit-show notice of 0.
TEST_F(ScreenCheckInGrid, DifferenceModeChecksNothingAndPasses) {
    ScreenLimits l = AllOn();
    l.RawdataMax = 0;  // every frame would fail it
    grid.SetScreenLimits(l);
    grid.SetTestMode(TM_THRESHOLD | TM_DIFFERENCE);
    grid.ChangeCheckMask(0, CHK_ALL);  // as the acquisition step sets difference mode
    grid.ChangeResultFlags(0, RF_ACTIVE);
    grid.EvaluateFrame(Frame(2, 2, 500));
    EXPECT_EQ(grid.GetResultFlags(), 0u);
    EXPECT_EQ(grid.GetStatisticText(), "");
    EXPECT_EQ(grid.UpdateVerdict(), "PASS");
    EXPECT_EQ(listener.limitShow, (std::vector<int>{0}));

    // MarkShorts adds a short mark on its own, which turns the same PASS into FAIL.
    grid.MarkShorts(1, 0, 1);  // a marked short still fails the panel
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");
}

// Bit 1 of ViewMode drives limitShow and bit 2 drives limitShow2. With the check switched off,
// limitShow gets 0 even though bit 1 is set, and no third limitShow2 entry is recorded.
TEST_F(ScreenCheckInGrid, NoticesFollowTheViewModeBits) {
    ScreenLimits l = AllOn();
    l.ViewMode = 0b010;
    grid.SetScreenLimits(l);
    grid.EvaluateFrame(Frame(2, 2, 500));
    l.ViewMode = 0b100;
    grid.SetScreenLimits(l);
    grid.EvaluateFrame(Frame(2, 2, 500));
    l.ScreenThresholdEnable = 0;
    l.ViewMode = 0b110;
    grid.SetScreenLimits(l);
    grid.EvaluateFrame(Frame(2, 2, 500));
    EXPECT_EQ(listener.limitShow, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(listener.limitShow2, (std::vector<int>{0, 1}));
}

// Only group 0's nodes enter the figures. Row 1 is group 1, so its 9000s neither break the limit
// of 300 nor appear in the text: max 210, min 200, range 10.
TEST_F(ScreenCheckInGrid, FiguresCoverGroupZeroOnly) {
    grid.AddGroup(0, 0, 2, 1, 0);  // y 0, x 0..1
    grid.AddGroup(0, 1, 2, 1, 1);
    ScreenLimits l = AllOn();
    l.RawdataMax = 300;
    grid.SetScreenLimits(l);
    grid.EvaluateFrame(Frame({{200, 210}, {9000, 9000}}));  // the key row does not count
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    EXPECT_EQ(grid.GetStatisticText(), "最大值=210 最小值=200 最大-最小值=10 均方差=452 ");
}

}  // namespace
}  // namespace zx::grid
