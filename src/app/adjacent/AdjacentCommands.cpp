/*
 * Carries out the adjacent-node commands on both the station's parameter record and the grid,
 * keeping them in step. Each command asks for a whole percentage through the Ask callback while
 * the grid is unlocked, then takes the grid's lock, writes the value times 100 into the record's
 * node matrix and loads that matrix onto the grid. SwitchTestOn locks again while its callers
 * already hold the lock, so the code relies on the grid's lock allowing nested locking.
 */
#include "app/adjacent/AdjacentCommands.h"

#include <algorithm>

#include "acquisition/AreaRecords.h"
#include "acquisition/PanelSettingsOnGrid.h"
#include "grid/ColorGrid.h"
#include "params/StationParameters.h"

namespace zx {

namespace {
// The record keeps hundredths of a percent.
constexpr std::int32_t kHundredths = 100;

// A group's corners may be in either order; its box is taken with min and max on each axis, edges
// included.
bool InsideGroup(const grid::GridGroup& group, int y, int x) {
    return std::min(group.yFirst, group.yLast) <= y && y <= std::max(group.yFirst, group.yLast) &&
           std::min(group.xFirst, group.xLast) <= x && x <= std::max(group.xFirst, group.xLast);
}
}  // namespace

AdjacentCommands::AdjacentCommands(grid::CColorGrid& grid, const AreaRecords& areas, StationParameters& parameters,
                                   Ask ask)
    : grid_(grid), areas_(areas), parameters_(parameters), ask_(std::move(ask)) {}

void AdjacentCommands::SwitchTestOn() {
    const auto guard = grid_.Lock();
    parameters_.testMode |= grid::TM_ADJACENT;
    grid_.SetTestMode(grid_.GetTestMode() | grid::TM_ADJACENT);
}

void AdjacentCommands::SetPercent(int y1, int x1, int y2, int x2, std::int32_t hundredths) {
    // Starts from the record's values as a grid-sized matrix, so only the rectangle's nodes change
    // and every other node keeps its value.
    ParameterMatrix percent = NodeMatrixOfShape(parameters_.adjacentPercent, grid_.YCount(), grid_.XCount());
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) percent[y][x] = hundredths;
    // The record is written before the grid is loaded, with the same matrix.
    parameters_.adjacentPercent = percent;
    grid_.LoadAdjacentPercent(percent);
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
    // E.g. 15 percent is stored as 1500.
    SetPercent(0, 0, grid_.YCount() - 1, grid_.XCount() - 1, *percent * kHundredths);
}

void AdjacentCommands::Rectangle(int y1, int x1, int y2, int x2) {
    const std::optional<int> percent = ask_({AdjacentScope::kRectangle, y1, x1, y2, x2, 0});
    if (!percent) return;
    const auto guard = grid_.Lock();
    SwitchTestOn();
    // Both corners must lie on the grid, else nothing is written, though the test has already been
    // switched on.
    const auto inside = [this](int y, int x) { return y >= 0 && x >= 0 && y < grid_.YCount() && x < grid_.XCount(); };
    if (inside(y1, x1) && inside(y2, x2)) SetPercent(y1, x1, y2, x2, *percent * kHundredths);
}

void AdjacentCommands::Node(int y, int x) {
    {
        const auto guard = grid_.Lock();
        // A grid with no groups accepts every node; otherwise the node must lie in at least one
        // group, or the dialog never opens.
        if (y < 0 || x < 0 || y >= grid_.YCount() || x >= grid_.XCount()) return;
        bool inArea = grid_.GroupCount() == 0;
        for (int index = 0; index < grid_.GroupCount() && !inArea; ++index)
            inArea = InsideGroup(*grid_.GetGroup(index), y, x);
        if (!inArea) return;
    }
    // Integer division drops any fraction, e.g. a stored 1550 opens the dialog at 15.
    const int present =
        NodeMatrixOfShape(parameters_.adjacentPercent, grid_.YCount(), grid_.XCount())[y][x] / kHundredths;
    const std::optional<int> percent = ask_({AdjacentScope::kNode, y, x, y, x, present});
    if (!percent) return;
    // The lock was released while the dialog was open, so the node is checked against the grid's
    // size once more before writing.
    const auto guard = grid_.Lock();
    if (y < grid_.YCount() && x < grid_.XCount()) SetPercent(y, x, y, x, *percent * kHundredths);
}

void AdjacentCommands::ToggleTest() {
    const auto guard = grid_.Lock();
    // Each side's bit is inverted from its own present value.
    parameters_.testMode ^= grid::TM_ADJACENT;
    grid_.SetTestMode(grid_.GetTestMode() ^ grid::TM_ADJACENT);
}

// Answers from the grid's test mode, not the record's.
bool AdjacentCommands::TestEnabled() const {
    return (grid_.GetTestMode() & grid::TM_ADJACENT) != 0;
}

}  // namespace zx
