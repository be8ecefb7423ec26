#include "acquisition/PanelSettingsOnGrid.h"

#include <algorithm>

#include "acquisition/MarksOnGrid.h"

namespace zx {

ParameterMatrix AdjacentPercentOfShape(const ParameterMatrix& percent, int yCount, int xCount) {
    ParameterMatrix shaped(boost::extents[std::max(yCount, 0)][std::max(xCount, 0)]);
    const int rows = static_cast<int>(percent.shape()[0]);
    const int columns = static_cast<int>(percent.shape()[1]);
    if (rows == 0 || columns == 0) return shaped;
    for (int y = 0; y < yCount; ++y)
        for (int x = 0; x < xCount; ++x) shaped[y][x] = percent[std::min(y, rows - 1)][std::min(x, columns - 1)];
    return shaped;
}

void ApplyPanelSettings(const StationParameters& parameters, grid::CColorGrid& grid) {
    const auto guard = grid.Lock();
    const std::uint32_t difference = grid.GetTestMode() & grid::TM_DIFFERENCE;
    grid.SetTestMode((parameters.testMode & ~grid::TM_DIFFERENCE) | difference);
    grid.LoadAdjacentPercent(AdjacentPercentOfShape(parameters.adjacentPercent, grid.YCount(), grid.XCount()));
    // Limits of another shape give way to none (0), as after a reshape: never limits the record
    // does not hold, such as those a cancelled dialog derived.
    const auto fitting = [&grid](const ParameterMatrix& limits) {
        const bool fits = static_cast<int>(limits.shape()[0]) == grid.YCount() &&
                          static_cast<int>(limits.shape()[1]) == grid.XCount();
        return fits ? limits : AdjacentPercentOfShape(ParameterMatrix(), grid.YCount(), grid.XCount());
    };
    grid.SetSampleUpper(fitting(parameters.sampleLimits.upper));
    grid.SetSampleLower(fitting(parameters.sampleLimits.lower));
    ApplyMarks(parameters.marks, grid);
}

}  // namespace zx
