// The limits a record carries for each node are those the node loop judged it against: the
// thresholds of its area (of both for a node of both), its sample limits with the sample test
// on, the tightest where several apply; none on a side the frame did not check; untested
// outside the areas or masked.
#include <gtest/gtest.h>

#include "grid/ColorGrid.h"
#include "records/RecordRow.h"

namespace zx::test {
namespace {

using namespace grid;

TEST(RecordRowLimits, AreWhatTheNodeWasJudgedAgainst) {
    const std::optional<std::int32_t> none;
    const struct {
        const char* name;
        std::uint32_t status;
        std::uint32_t mode;
        std::uint32_t checks;
        NodeLimits limits;
    } cases[] = {
        {"panel node, thresholds", NS_TOUCH, TM_THRESHOLD, CHK_ALL, {true, 19000, 28000}},
        {"key node, thresholds", NS_KEY, TM_THRESHOLD, CHK_ALL, {true, 15000, 27000}},
        {"node of both areas: the tighter of each", NS_TOUCH | NS_KEY, TM_THRESHOLD, CHK_ALL, {true, 19000, 27000}},
        {"sample limits", NS_TOUCH, TM_SAMPLE, CHK_ALL, {true, 20000, 29000}},
        {"thresholds and sample limits: the tighter of each", NS_TOUCH, TM_THRESHOLD | TM_SAMPLE, CHK_ALL,
         {true, 20000, 28000}},
        {"adjacent test only", NS_TOUCH, TM_ADJACENT, CHK_ALL, {true, none, none}},
        {"difference mode: nothing checked", NS_TOUCH, TM_THRESHOLD | TM_DIFFERENCE, 0, {true, none, none}},
        {"low side checked only", NS_TOUCH, TM_THRESHOLD, CHK_ZERO | CHK_LOW, {true, 19000, none}},
        {"masked node", NS_TOUCH | NS_MASK, TM_THRESHOLD, CHK_ALL, {false, none, none}},
        {"node of no area", 0, TM_THRESHOLD, CHK_ALL, {false, none, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CColorGrid grid;
        grid.SetSize(1, 1);
        grid.ApplyStatusAt(c.status, 0, 0, OP_ASSIGN);
        grid.SetPanelThresholds(19000, 28000);
        grid.SetKeyThresholds(15000, 27000);
        IntMatrix upper = MakeIntMatrix(1, 1);
        IntMatrix lower = MakeIntMatrix(1, 1);
        upper[0][0] = 29000;
        lower[0][0] = 20000;
        grid.SetSampleUpper(upper);
        grid.SetSampleLower(lower);
        grid.SetTestMode(c.mode);
        grid.SetCheckMask(c.checks);
        RecordRow row;
        const CColorGrid::Guard guard(grid);
        FillFrame(grid.Data(guard), row);
        ASSERT_EQ(row.limits.size(), 1u);
        EXPECT_EQ(row.limits[0], c.limits);
    }
}

}  // namespace
}  // namespace zx::test
