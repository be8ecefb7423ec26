#include "app/adjacent/AdjacentCommands.h"

#include <algorithm>

#include "acquisition/AreaRecords.h"
#include "grid/ColorGrid.h"

namespace zx {

namespace {
// The grid keeps hundredths of a percent.
constexpr double kHundredths = 100.0;

bool InsideGroup(const grid::GridGroup& group, int y, int x) {
    return std::min(group.yFirst, group.yLast) <= y && y <= std::max(group.yFirst, group.yLast) &&
           std::min(group.xFirst, group.xLast) <= x && x <= std::max(group.xFirst, group.xLast);
}
}  // namespace

AdjacentCommands::AdjacentCommands(grid::CColorGrid& grid, const AreaRecords& areas, Ask ask)
    : grid_(grid), areas_(areas), ask_(std::move(ask)) {}

void AdjacentCommands::SwitchTestOn() {
    const auto guard = grid_.Lock();
    grid_.SetTestMode(grid_.GetTestMode() | grid::TM_ADJACENT);
}

void AdjacentCommands::WholeTouchArea() {
    const AreaSetting touch = areas_.Get().touch;
    const AdjacentScope scope{AdjacentScope::kTouchArea,
                              touch.YORIGN,
                              touch.XORIGN,
                              touch.YORIGN + touch.YSIZE - 1,
                              touch.XORIGN + touch.XSIZE - 1,
                              0};
    const std::optional<int> percent = ask_(scope);
    if (!percent) return;
    const auto guard = grid_.Lock();
    SwitchTestOn();
    grid_.SetAllAdjacentPercent(*percent * kHundredths);
}

void AdjacentCommands::Rectangle(int y1, int x1, int y2, int x2) {
    const std::optional<int> percent = ask_({AdjacentScope::kRectangle, y1, x1, y2, x2, 0});
    if (!percent) return;
    const auto guard = grid_.Lock();
    SwitchTestOn();
    grid_.SetAdjacentPercentRegion(y1, x1, y2, x2, *percent * kHundredths, 0);
}

void AdjacentCommands::Node(int y, int x) {
    {
        const auto guard = grid_.Lock();
        if (y < 0 || x < 0 || y >= grid_.YCount() || x >= grid_.XCount()) return;
        bool inArea = grid_.GroupCount() == 0;
        for (int index = 0; index < grid_.GroupCount() && !inArea; ++index)
            inArea = InsideGroup(*grid_.GetGroup(index), y, x);
        if (!inArea) return;
    }
    const int present = static_cast<int>(grid_.GetAdjacentPercent(y, x) / kHundredths);
    const std::optional<int> percent = ask_({AdjacentScope::kNode, y, x, y, x, present});
    if (!percent) return;
    grid_.SetAdjacentPercent(y, x, *percent * kHundredths);
}

void AdjacentCommands::ToggleTest() {
    const auto guard = grid_.Lock();
    grid_.SetTestMode(grid_.GetTestMode() ^ grid::TM_ADJACENT);
}

bool AdjacentCommands::TestEnabled() const {
    return (grid_.GetTestMode() & grid::TM_ADJACENT) != 0;
}

}  // namespace zx
