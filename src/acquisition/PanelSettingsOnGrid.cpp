#include "acquisition/PanelSettingsOnGrid.h"

#include <algorithm>

#include "acquisition/MarksOnGrid.h"

namespace zx {

ParameterMatrix NodeMatrixOfShape(const ParameterMatrix& matrix, int yCount, int xCount) {
    ParameterMatrix shaped(boost::extents[std::max(yCount, 0)][std::max(xCount, 0)]);
    const int rows = static_cast<int>(matrix.shape()[0]);
    const int columns = static_cast<int>(matrix.shape()[1]);
    if (rows == 0 || columns == 0) return shaped;
    for (int y = 0; y < yCount; ++y)
        for (int x = 0; x < xCount; ++x) shaped[y][x] = matrix[std::min(y, rows - 1)][std::min(x, columns - 1)];
    return shaped;
}

void FitPanelSettingsToShape(StationParameters& parameters, int yCount, int xCount) {
    for (ParameterMatrix* m : {&parameters.adjacentPercent, &parameters.sampleLimits.lower,
                               &parameters.sampleLimits.upper}) {
        if (m->num_elements() == 0) continue;
        ParameterMatrix shaped = NodeMatrixOfShape(*m, yCount, xCount);
        m->resize(boost::extents[shaped.shape()[0]][shaped.shape()[1]]);
        *m = shaped;
    }
}

void ApplyPanelSettings(const StationParameters& parameters, grid::CColorGrid& grid) {
    const auto guard = grid.Lock();
    const std::uint32_t difference = grid.GetTestMode() & grid::TM_DIFFERENCE;
    grid.SetTestMode((parameters.testMode & ~grid::TM_DIFFERENCE) | difference);
    grid.LoadAdjacentPercent(NodeMatrixOfShape(parameters.adjacentPercent, grid.YCount(), grid.XCount()));
    // Limits of another shape give way to none (0), as after a reshape: never limits the record
    // does not hold, such as those a cancelled dialog derived.
    const auto fitting = [&grid](const ParameterMatrix& limits) {
        const bool fits = static_cast<int>(limits.shape()[0]) == grid.YCount() &&
                          static_cast<int>(limits.shape()[1]) == grid.XCount();
        return fits ? limits : NodeMatrixOfShape(ParameterMatrix(), grid.YCount(), grid.XCount());
    };
    grid.SetSampleUpper(fitting(parameters.sampleLimits.upper));
    grid.SetSampleLower(fitting(parameters.sampleLimits.lower));
    ApplyMarks(parameters.marks, grid);
}

}  // namespace zx
