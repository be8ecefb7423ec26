/*
 * Sizes the grid as yLines rows by xLines columns and sets its group thresholds, then clears every
 * node's status, value and offset and the active result flag.
 */
#include "acquisition/service/SelfTestGrid.h"

namespace zx::service {

namespace {
constexpr std::int32_t kGroupUpper = 18000;
constexpr std::int32_t kGroupLower = 10000;
constexpr int kKeyGroup = 1;
}  // namespace

void SetUpSelfTestGrid(grid::CColorGrid& grid, int xLines, int yLines) {
    grid.SetSize(yLines, xLines);
    grid.SetGroupThresholds(kGroupUpper, kGroupLower, kKeyGroup);
    grid.ApplyStatusAll(0, grid::OP_ASSIGN);
    grid.SetAllValues(0);
    grid.SetAllOffsets(0);
    grid.ChangeResultFlags(0, grid::RF_ACTIVE);
}

}  // namespace zx::service
