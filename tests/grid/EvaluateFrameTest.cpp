// Loading a frame and the per-node threshold and sample checks.
#include <gtest/gtest.h>

#include "GridTestUtil.h"

namespace zx::grid {
namespace {

using test::Arm;
using test::Frame;

// One row of the per-node table: the kind bits of the single node, the test mode, one reading, the
// sample limits used only under TM_SAMPLE, and the judgement bits and fail flags expected
// afterwards.
struct NodeCase {
    const char* name;
    std::uint32_t kind;   // status of node (0, 0) before the frame
    std::uint32_t mode;   // TestMode
    std::int32_t reading;
    std::int32_t sampleUpper;
    std::int32_t sampleLower;
    std::uint32_t expectedBits;   // NS_ZERO | NS_LOW | NS_HIGH of the node afterwards
    std::uint32_t expectedFlags;  // RF_PANEL_FAIL | RF_KEY_FAIL afterwards
};

// A 1 × 1 grid of node kind `kind`, panel thresholds 19000 … 28000, key thresholds 1000 … 2000,
// the given sample limits, armed as the acquisition step arms it.
void ArmOneNode(CColorGrid& grid, std::uint32_t kind, std::uint32_t mode, std::int32_t sampleUpper,
                std::int32_t sampleLower) {
    // Sizing comes first, because the sample setters ignore matrices whose extents differ from the
    // grid's. OP_ASSIGN replaces NS_TOUCH with the given kind, so kind 0 leaves a node that is
    // neither panel nor key.
    grid.SetSize(1, 1);
    grid.ApplyStatusAt(kind, 0, 0, OP_ASSIGN);
    grid.SetTestMode(mode);
    grid.SetPanelThresholds(19000, 28000);
    grid.SetKeyThresholds(1000, 2000);
    grid.SetSampleUpper(Frame(1, 1, sampleUpper));
    grid.SetSampleLower(Frame(1, 1, sampleLower));
    Arm(grid);
}

class NodeCheckTable : public ::testing::TestWithParam<NodeCase> {};

// Only the zero, low and high bits and the two fail flags are compared. The last check makes sure
// judging never rewrites the node's kind bits.
TEST_P(NodeCheckTable, MarksAndFlags) {
    const NodeCase& c = GetParam();
    CColorGrid grid;
    ArmOneNode(grid, c.kind, c.mode, c.sampleUpper, c.sampleLower);
    grid.EvaluateFrame(Frame(1, 1, c.reading));
    EXPECT_EQ(grid.GetStatus(0, 0) & (NS_ZERO | NS_LOW | NS_HIGH), c.expectedBits) << c.name;
    EXPECT_EQ(grid.GetResultFlags() & (RF_PANEL_FAIL | RF_KEY_FAIL), c.expectedFlags) << c.name;
    EXPECT_EQ(grid.GetStatus(0, 0) & (NS_TOUCH | NS_KEY | NS_MASK), c.kind);  // kind unchanged
}

// Short aliases for the kind and mode columns of the tables below.
constexpr std::uint32_t P = NS_TOUCH;
constexpr std::uint32_t K = NS_KEY;
constexpr std::uint32_t TH = TM_THRESHOLD;
constexpr std::uint32_t SA = TM_SAMPLE;

// Both threshold ends are inclusive, and a zero reading gives NS_ZERO with no fail flag. A node
// that is both panel and key is judged by both: 23000 passes the panel range but exceeds key upper
// 2000, so only RF_KEY_FAIL is set; 1500 passes the key range but is below 19000, so only
// RF_PANEL_FAIL is set.
INSTANTIATE_TEST_SUITE_P(
    Threshold, NodeCheckTable,
    ::testing::Values(
        NodeCase{"panel at lower passes", P, TH, 19000, 0, 0, 0, 0},
        NodeCase{"panel at upper passes", P, TH, 28000, 0, 0, 0, 0},
        NodeCase{"panel inside passes", P, TH, 23000, 0, 0, 0, 0},
        NodeCase{"panel one below", P, TH, 18999, 0, 0, NS_LOW, RF_PANEL_FAIL},
        NodeCase{"panel one above", P, TH, 28001, 0, 0, NS_HIGH, RF_PANEL_FAIL},
        NodeCase{"panel zero", P, TH, 0, 0, 0, NS_ZERO, 0},
        NodeCase{"key inside key thresholds", K, TH, 1500, 0, 0, 0, 0},
        NodeCase{"key at key upper", K, TH, 2000, 0, 0, 0, 0},
        NodeCase{"key above key upper", K, TH, 2001, 0, 0, NS_HIGH, RF_KEY_FAIL},
        NodeCase{"key below key lower", K, TH, 999, 0, 0, NS_LOW, RF_KEY_FAIL},
        NodeCase{"key zero", K, TH, 0, 0, 0, NS_ZERO, 0},
        NodeCase{"panel and key both fail", P | K, TH, 23000, 0, 0, NS_HIGH, RF_KEY_FAIL},
        NodeCase{"panel and key, low for panel", P | K, TH, 1500, 0, 0, NS_LOW, RF_PANEL_FAIL},
        NodeCase{"masked never judged", NS_MASK, TH, 1, 0, 0, 0, 0},
        NodeCase{"masked panel never judged", NS_MASK | P, TH, 1, 0, 0, 0, 0},
        NodeCase{"neither kind never judged", 0, TH, 1, 0, 0, 0, 0},
        NodeCase{"no mode, no judgement", P, 0, 1, 0, 0, 0, 0}),
    test::CaseName());

// Sample limits are inclusive, and zero limits fail any non-zero reading as high. With both modes,
// a node must pass both. For example, 30000 is above threshold 28000 but inside sample 29000 …
// 40000, and is still marked high.
INSTANTIATE_TEST_SUITE_P(
    Sample, NodeCheckTable,
    ::testing::Values(
        NodeCase{"sample at upper passes", P, SA, 500, 500, 400, 0, 0},
        NodeCase{"sample at lower passes", P, SA, 400, 500, 400, 0, 0},
        NodeCase{"sample above", P, SA, 501, 500, 400, NS_HIGH, RF_PANEL_FAIL},
        NodeCase{"sample below", P, SA, 399, 500, 400, NS_LOW, RF_PANEL_FAIL},
        NodeCase{"key sample above", K, SA, 501, 500, 400, NS_HIGH, RF_KEY_FAIL},
        NodeCase{"sample zero limits and zero reading", P, SA, 0, 0, 0, NS_ZERO, 0},
        NodeCase{"sample zero limits fail any reading", P, SA, 5, 0, 0, NS_HIGH, RF_PANEL_FAIL},
        NodeCase{"threshold and sample, inside thresholds above sample", P, TH | SA, 23000, 22000, 20000, NS_HIGH,
                 RF_PANEL_FAIL},
        NodeCase{"threshold and sample, inside both", P, TH | SA, 21000, 22000, 20000, 0, 0},
        NodeCase{"threshold and sample, below thresholds inside sample", P, TH | SA, 18000, 22000, 10000, NS_LOW,
                 RF_PANEL_FAIL},
        NodeCase{"threshold and sample, above one below other", P, TH | SA, 30000, 40000, 29000, NS_HIGH,
                 RF_PANEL_FAIL}),
    test::CaseName());

// Why a node failed, as the records keep it: each test that failed it, whatever side.
struct CauseCase {
    const char* name;
    std::uint32_t kind;
    std::uint32_t mode;
    std::int32_t reading;
    // A bitmask of FC_ flags, one per test and side that failed the node.
    std::uint8_t expected;
};

class FailCauseTable : public ::testing::TestWithParam<CauseCase> {};

// Sample limits 20000 … 22000.
TEST_P(FailCauseTable, NamesEveryTestThatFailedTheNode) {
    // A reading of 5 fails both the thresholds and the sample limits. Evaluating it first shows
    // that failCauses is rebuilt on each frame: 19500 then leaves only FC_SAMPLE_LOW, being inside
    // 19000 … 28000 and below 20000.
    const CauseCase& c = GetParam();
    CColorGrid grid;
    ArmOneNode(grid, c.kind, c.mode, 22000, 20000);
    grid.EvaluateFrame(Frame(1, 1, 5));  // a failing frame first: causes must not stick
    grid.EvaluateFrame(Frame(1, 1, c.reading));
    EXPECT_EQ(grid.GetNode(0, 0).failCauses, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailCauseTable,
    ::testing::Values(CauseCase{"inside both passes", P, TH | SA, 21000, 0},
                      CauseCase{"below threshold only", P, TH, 18000, FC_THRESHOLD_LOW},
                      CauseCase{"above threshold only", P, TH, 29000, FC_THRESHOLD_HIGH},
                      CauseCase{"below sample inside thresholds", P, TH | SA, 19500, FC_SAMPLE_LOW},
                      CauseCase{"above sample inside thresholds", P, TH | SA, 23000, FC_SAMPLE_HIGH},
                      CauseCase{"below both", P, TH | SA, 18000, FC_THRESHOLD_LOW | FC_SAMPLE_LOW},
                      CauseCase{"key above its threshold", K, TH, 2500, FC_THRESHOLD_HIGH},
                      CauseCase{"masked never has a cause", NS_MASK | P, TH, 1, 0},
                      CauseCase{"zero node has no cause", P, TH, 0, 0}),
    test::CaseName());

// On a full-size grid, every node at exactly a limit leaves only RF_ACTIVE and gives the verdict
// string "PASS". One node at 18999 gets NS_LOW and turns the verdict to "FAIL".
TEST(EvaluateFrame, ReadingEqualToALimitOnEveryNodePasses) {
    CColorGrid grid;
    grid.SetSize(52, 32);
    grid.SetPanelThresholds(19000, 28000);
    Arm(grid);
    IntMatrix frame = Frame(52, 32, 19000);
    frame[51][31] = 28000;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    EXPECT_EQ(grid.UpdateVerdict(), "PASS");
    frame[10][20] = 18999;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(grid.GetStatus(10, 20), NS_TOUCH | NS_LOW);
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");
}

// Each value is raw plus offset: 60 + 50 = 110 passes, and 160 + 50 = 210 is high. With a raw of
// −50, the value becomes 0, and the node is treated as a zero node.
TEST(EvaluateFrame, ValueIsRawPlusOffset) {
    CColorGrid grid;
    grid.SetSize(1, 2);
    grid.SetPanelThresholds(100, 200);
    grid.SetAllOffsets(50);
    Arm(grid);
    grid.EvaluateFrame(Frame({{60, 160}}));
    EXPECT_EQ(grid.GetNode(0, 0).value, 110);
    EXPECT_EQ(grid.GetNode(0, 1).value, 210);
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH);
    EXPECT_EQ(grid.GetStatus(0, 1), NS_TOUCH | NS_HIGH);
    // An offset that brings the value to 0 makes the node a zero node.
    grid.EvaluateFrame(Frame({{-50, 160}}));
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH | NS_ZERO);
}

// While CHK_ZERO is cleared, a node still carrying NS_ZERO from an earlier frame is exempt, so
// 5000 neither marks it nor sets a flag. With the check back on, the zero bit is dropped and 5000
// is judged high.
TEST(EvaluateFrame, ZeroBitOfAnEarlierFrameExemptsWhileZeroCheckIsOff) {
    CColorGrid grid;
    grid.SetSize(1, 1);
    grid.SetPanelThresholds(100, 200);
    Arm(grid);
    grid.EvaluateFrame(Frame(1, 1, 0));
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH | NS_ZERO);
    grid.ChangeCheckMask(0, CHK_ZERO);
    grid.EvaluateFrame(Frame(1, 1, 5000));  // would be HIGH, but NS_ZERO stands
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH | NS_ZERO);
    EXPECT_EQ(grid.GetResultFlags() & RF_PANEL_FAIL, 0u);
    grid.ChangeCheckMask(CHK_ZERO, 0);
    grid.EvaluateFrame(Frame(1, 1, 5000));
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH | NS_HIGH);
}

// Once every check and RF_ACTIVE are cleared under TM_DIFFERENCE, a frame still updates values
// such as 9999, but leaves every status bit as it was and sets no flag, so the verdict passes. A
// later MarkShorts is still enough to fail it.
TEST(EvaluateFrame, DifferenceModeChangesNoCheckBitAndPasses) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.SetPanelThresholds(100, 200);
    Arm(grid);
    grid.EvaluateFrame(Frame({{0, 150}, {5, 500}}));
    const std::uint32_t before[4] = {grid.GetStatus(0, 0), grid.GetStatus(0, 1), grid.GetStatus(1, 0),
                                     grid.GetStatus(1, 1)};
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");
    // Difference mode: the step clears the checks and RF_ACTIVE.
    grid.ChangeCheckMask(0, CHK_ALL);
    grid.ChangeResultFlags(0, RF_ACTIVE);
    grid.SetTestMode(TM_THRESHOLD | TM_DIFFERENCE);
    grid.EvaluateFrame(Frame({{7, 0}, {9999, 3}}));
    EXPECT_EQ(grid.GetStatus(0, 0), before[0]);
    EXPECT_EQ(grid.GetStatus(0, 1), before[1]);
    EXPECT_EQ(grid.GetStatus(1, 0), before[2]);
    EXPECT_EQ(grid.GetStatus(1, 1), before[3]);
    EXPECT_EQ(grid.GetNode(1, 0).value, 9999);
    EXPECT_EQ(grid.GetResultFlags(), 0u);
    EXPECT_EQ(grid.UpdateVerdict(), "PASS");
    grid.MarkShorts(1, 0, 2);
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");
}

// A 2 × 1 frame loads and judges only (0, 0) and (1, 0), and every other node keeps its value and
// status. A frame larger than the grid is cropped, so its out-of-grid 1 sets no flag.
TEST(EvaluateFrame, FramesSmallerOrLargerThanTheGrid) {
    CColorGrid grid;
    grid.SetSize(3, 3);
    grid.SetPanelThresholds(100, 200);
    Arm(grid);
    grid.EvaluateFrame(Frame(3, 3, 150));
    grid.EvaluateFrame(Frame(2, 1, 999));  // covers (0..1, 0) only
    EXPECT_EQ(grid.GetNode(1, 0).value, 999);
    EXPECT_EQ(grid.GetStatus(1, 0), NS_TOUCH | NS_HIGH);
    EXPECT_EQ(grid.GetNode(2, 0).value, 150);
    EXPECT_EQ(grid.GetNode(0, 1).value, 150);
    EXPECT_EQ(grid.GetStatus(0, 1), NS_TOUCH);

    IntMatrix big = Frame(5, 6, 120);
    big[4][5] = 1;  // outside the grid: cut off, cannot fail
    grid.EvaluateFrame(big);
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    EXPECT_EQ(grid.GetNode(2, 2).value, 120);
}

// Frames with no rows, or with no columns and no rows, change nothing, flags included. Rows with
// zero columns still reset the flags to RF_ACTIVE, yet load no value.
TEST(EvaluateFrame, EmptyFrameLeavesTheGridAsItWas) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.SetPanelThresholds(100, 200);
    Arm(grid);
    grid.EvaluateFrame(Frame(2, 2, 300));
    const std::uint32_t flags = grid.GetResultFlags();
    grid.EvaluateFrame(MakeIntMatrix(0, 0));
    grid.EvaluateFrame(MakeIntMatrix(0, 5));
    EXPECT_EQ(grid.GetResultFlags(), flags);
    EXPECT_EQ(grid.GetNode(1, 1).value, 300);
    // Y lines without X lines: flags are cleared, nothing is loaded.
    grid.EvaluateFrame(MakeIntMatrix(2, 0));
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    EXPECT_EQ(grid.GetNode(1, 1).value, 300);
}

// The check mask limits which sides are judged, and a bit for an unchecked side survives from the
// earlier frame: (0, 1) keeps NS_HIGH although 150 is inside 100 … 200.
TEST(EvaluateFrame, OnlyTheCheckedDirectionsChange) {
    CColorGrid grid;
    grid.SetSize(1, 2);
    grid.SetPanelThresholds(100, 200);
    grid.SetCheckMask(CHK_HIGH);
    grid.EvaluateFrame(Frame({{50, 250}}));
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH);  // no low check
    EXPECT_EQ(grid.GetStatus(0, 1), NS_TOUCH | NS_HIGH);
    grid.SetCheckMask(CHK_LOW);
    grid.EvaluateFrame(Frame({{50, 150}}));
    EXPECT_EQ(grid.GetStatus(0, 0), NS_TOUCH | NS_LOW);
    EXPECT_EQ(grid.GetStatus(0, 1), NS_TOUCH | NS_HIGH);  // high bit stays from before
    EXPECT_EQ(grid.GetResultFlags(), RF_PANEL_FAIL);
}

}  // namespace
}  // namespace zx::grid
