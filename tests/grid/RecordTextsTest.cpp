// The summary and raw-data texts of the record.
#include <gtest/gtest.h>

#include "GridTestUtil.h"
#include "grid/RecordTexts.h"

namespace zx::grid {
namespace {

using test::Frame;

// The first of THRESHOLD, SAMPLE and ADJACENT that is set picks the mode text; DIFFERENCE alone,
// or no bit, passes the third argument through. In the short mask, the low byte names an X line
// and the high byte a Y line, each as line plus one. For example, 0x2A01 gives X0 and Y41, with
// the X text first.
TEST(ModeSummaryText, FirstModeBitWins) {
    const std::tuple<std::uint32_t, std::uint32_t, const char*> cases[] = {
        {TM_THRESHOLD, 0, "测试模式为上下限模式 "},
        {TM_THRESHOLD | TM_SAMPLE | TM_ADJACENT, 0, "测试模式为上下限模式 "},
        {TM_SAMPLE | TM_ADJACENT, 0, "测试模式为阈值模式 "},
        {TM_ADJACENT, 0, "测试模式为相邻点比对模式 "},
        {TM_DIFFERENCE, 0, "previous"},
        {TM_THRESHOLD, 0x0003, "测试模式为上下限模式 X有短路,短路点在X2"},
        {TM_THRESHOLD, 0x0100, "测试模式为上下限模式 Y有短路,短路点在Y0"},
        {TM_SAMPLE, 0x2A01, "测试模式为阈值模式 X有短路,短路点在X0Y有短路,短路点在Y41"},
        {0, 0x0002, "previousX有短路,短路点在X1"},
    };
    for (const auto& [mode, shorts, text] : cases)
        EXPECT_EQ(ModeSummaryText(mode, shorts, "previous"), text) << mode << " " << shorts;
}

// Each output line is one X line listing the Y lines' readings. The masked node (2,0), the
// status-0 node (0,1) and the 0 at (1,1) print empty, while the KEY node keeps 21. Each line ends
// with a space and a newline.
TEST(RawDataText, OneLinePerXLine) {
    CColorGrid grid;
    grid.SetSize(3, 2);  // 3 Y lines, 2 X lines
    grid.ApplyStatusAt(NS_KEY, 1, 0, OP_ASSIGN);
    grid.ApplyStatusAt(NS_MASK, 2, 0, OP_ASSIGN);
    grid.ApplyStatusAt(0, 0, 1, OP_ASSIGN);
    grid.EvaluateFrame(Frame({{11, 12}, {21, 0}, {31, 32}}));
    auto guard = grid.Lock();
    EXPECT_EQ(RawDataText(grid.Data(guard)), "11,21, \n,,32 \n");
    EXPECT_EQ(grid.GetRawDataText(), "11,21, \n,,32 \n");
}

TEST(RawDataText, EmptyGrid) {
    CColorGrid grid;
    EXPECT_EQ(grid.GetRawDataText(), "");
}

}  // namespace
}  // namespace zx::grid
