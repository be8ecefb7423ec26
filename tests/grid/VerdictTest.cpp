// The verdict step of the paint, its counters and notice; the short marking.
#include <gtest/gtest.h>

#include <cstdio>

#include "GridTestUtil.h"

namespace zx::grid {
namespace {

using test::Arm;
using test::Frame;
using test::RecordingListener;

struct WordCase {
    std::uint32_t flags;
    const char* word;
};

class VerdictWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(VerdictWords, FromResultFlags) {
    CColorGrid grid;
    grid.SetResultFlags(GetParam().flags);
    EXPECT_EQ(grid.UpdateVerdict(), GetParam().word) << std::hex << GetParam().flags;
    EXPECT_EQ(grid.GetVerdict(), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, VerdictWords,
    ::testing::Values(WordCase{0, "PASS"}, WordCase{RF_ACTIVE, "PASS"}, WordCase{RF_ACTIVE | RF_PANEL_FAIL, "FAIL"},
                      WordCase{RF_KEY_FAIL, "FAIL"}, WordCase{RF_ACTIVE | RF_SHORT_MARKED, "FAIL"},
                      WordCase{RF_ACTIVE | RF_SHORT_UNSHOWN, ""},
                      WordCase{RF_ACTIVE | RF_PANEL_FAIL | RF_SHORT_UNSHOWN, ""},
                      WordCase{RF_ACTIVE | RF_SHORT_MARKED | RF_SHORT_UNSHOWN, ""},
                      WordCase{RF_ACTIVE | 0x100, ""}),
    [](const auto& p) {
        char name[32];
        std::snprintf(name, sizeof name, "flags_%08X", static_cast<unsigned>(p.param.flags));
        return std::string(name);
    });

TEST(Verdict, CountersOverASequenceOfPaints) {
    CColorGrid grid;
    RecordingListener listener;
    grid.SetListener(&listener);
    struct Step {
        std::uint32_t flags;
        const char* word;
        int pass;
        int fail;
    };
    const Step steps[] = {
        {RF_ACTIVE | RF_PANEL_FAIL, "FAIL", 0, 0},  // first paint of a new verdict: both 0
        {RF_ACTIVE | RF_PANEL_FAIL, "FAIL", 0, 1},
        {RF_ACTIVE | RF_KEY_FAIL, "FAIL", 0, 2},
        {RF_ACTIVE, "PASS", 0, 0},
        {RF_ACTIVE, "PASS", 1, 0},
        {RF_ACTIVE, "PASS", 2, 0},  // three PASS after a FAIL: 2 and 0
        {RF_ACTIVE | RF_SHORT_UNSHOWN, "", 0, 0},
        {RF_ACTIVE | RF_SHORT_UNSHOWN, "", 0, 0},
        {RF_ACTIVE, "PASS", 0, 0},
    };
    for (const Step& s : steps) {
        grid.SetResultFlags(s.flags);
        EXPECT_EQ(grid.UpdateVerdict(), s.word);
        EXPECT_EQ(grid.GetPassCounter(), s.pass);
        EXPECT_EQ(grid.GetFailCounter(), s.fail);
    }
    EXPECT_EQ(listener.verdicts, (std::vector<std::string>{"FAIL", "PASS", "", "PASS"}));
}

TEST(Verdict, FirstEmptyWordRaisesNoNotice) {
    CColorGrid grid;
    RecordingListener listener;
    grid.SetListener(&listener);
    grid.SetResultFlags(RF_SHORT_UNSHOWN);
    EXPECT_EQ(grid.UpdateVerdict(), "");
    EXPECT_TRUE(listener.verdicts.empty());  // equal to the (empty) previous verdict
    EXPECT_EQ(grid.GetPassCounter(), 0);
}

// No judged frame (a frame that could not be read, a lost controller): the word goes, the
// counters stay, and the next verdict starts a new run even when it is the word of before.
TEST(Verdict, ClearedVerdictKeepsTheCountersAndStartsANewRun) {
    CColorGrid grid;
    RecordingListener listener;
    grid.SetListener(&listener);
    grid.SetResultFlags(RF_ACTIVE);
    for (int i = 0; i < 3; ++i) grid.UpdateVerdict();
    ASSERT_EQ(grid.GetPassCounter(), 2);

    grid.ClearVerdict();
    EXPECT_EQ(grid.GetVerdict(), "");
    EXPECT_EQ(grid.GetPassCounter(), 2);
    grid.ClearVerdict();  // no second notice for the same empty word
    EXPECT_EQ(grid.UpdateVerdict(), "PASS");
    EXPECT_EQ(grid.GetPassCounter(), 0);
    EXPECT_EQ(grid.UpdateVerdict(), "PASS");
    EXPECT_EQ(grid.GetPassCounter(), 1);
    EXPECT_EQ(listener.verdicts, (std::vector<std::string>{"PASS", "", "PASS"}));
}

TEST(ShortMarking, MarksWholeColumnAndRowWithTheKindsBit) {
    CColorGrid grid;
    grid.SetSize(4, 3);
    Arm(grid);
    grid.MarkShorts(2, 0, 2);  // X line 2 (1-based) → position 1, kind G
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(grid.GetStatus(y, x), x == 1 ? (NS_TOUCH | NS_SHORT_G) : NS_TOUCH) << y << "," << x;
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE | RF_SHORT_MARKED);
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");

    grid.ApplyStatusAll(0x70, OP_CLEAR);
    grid.MarkShorts(0, 4, 1);  // Y line 4 → position 3, kind V
    EXPECT_EQ(grid.GetStatus(3, 0), NS_TOUCH | NS_SHORT_V);
    EXPECT_EQ(grid.GetStatus(3, 2), NS_TOUCH | NS_SHORT_V);
    EXPECT_EQ(grid.GetStatus(2, 2), NS_TOUCH);
    grid.MarkShorts(1, 1, 3);
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH | NS_SHORT_S);
    grid.MarkShorts(1, 0, 7);  // unknown kind: no bit, still marked
    EXPECT_EQ(grid.GetResultFlags() & RF_SHORT_MARKED, RF_SHORT_MARKED);
}

TEST(ShortMarking, LineNoAxisShowsEmptiesTheWord) {
    CColorGrid grid;
    grid.SetSize(4, 3);
    Arm(grid);
    grid.MarkShorts(4, 0, 2);  // X line 4 → position 3: no such entry
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE | RF_SHORT_UNSHOWN);
    EXPECT_EQ(grid.UpdateVerdict(), "");
    // A controller that reports none keeps the bits; one that cannot report clears them.
    grid.MarkShorts(0, 0, 0);
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE | RF_SHORT_UNSHOWN);
    grid.ForgetShorts();
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    EXPECT_EQ(grid.UpdateVerdict(), "PASS");
}

TEST(ShortMarking, SurvivesEvaluateFrame) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.SetPanelThresholds(0, 1000);
    Arm(grid);
    grid.MarkShorts(1, 0, 2);
    grid.EvaluateFrame(Frame(2, 2, 500));  // clears only the panel and key bits
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE | RF_SHORT_MARKED);
    EXPECT_EQ(grid.GetStatus(1, 0), NS_TOUCH | NS_SHORT_G);
}

}  // namespace
}  // namespace zx::grid
