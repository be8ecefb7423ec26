/*
 * Reshapes the record's per-node matrices to the grid's node counts by clamping indices, and loads
 * them into the grid under its lock, along with the test mode and marks.
 */
#include "acquisition/PanelSettingsOnGrid.h"

#include <algorithm>

#include "acquisition/MarksOnGrid.h"

namespace zx {

ParameterMatrix NodeMatrixOfShape(const ParameterMatrix& matrix, int yCount, int xCount) {
    // Negative counts give an empty matrix. The elements start at zero, so an empty source yields
    // zeros.
    ParameterMatrix shaped(boost::extents[std::max(yCount, 0)][std::max(xCount, 0)]);
    const int rows = static_cast<int>(matrix.shape()[0]);
    const int columns = static_cast<int>(matrix.shape()[1]);
    if (rows == 0 || columns == 0) return shaped;
    // Clamping copies the last row or column outward: with a 2×3 record and a 4×5 grid, node (3,4)
    // takes record (1,2).
    for (int y = 0; y < yCount; ++y)
        for (int x = 0; x < xCount; ++x) shaped[y][x] = matrix[std::min(y, rows - 1)][std::min(x, columns - 1)];
    return shaped;
}

void FitPanelSettingsToShape(StationParameters& parameters, int yCount, int xCount) {
    for (ParameterMatrix* m : {&parameters.adjacentPercent, &parameters.sampleLimits.lower,
                               &parameters.sampleLimits.upper}) {
        if (m->num_elements() == 0) continue;
        ParameterMatrix shaped = NodeMatrixOfShape(*m, yCount, xCount);
        // The target is resized first because multi_array assignment requires equal shapes.
        m->resize(boost::extents[shaped.shape()[0]][shaped.shape()[1]]);
        *m = shaped;
    }
}

void ApplyPanelSettings(const StationParameters& parameters, grid::CColorGrid& grid) {
    const auto guard = grid.Lock();
    // Only the difference bit is kept from the grid; every other bit comes from the record.
    const std::uint32_t difference = grid.GetTestMode() & grid::TM_DIFFERENCE;
    grid.SetTestMode((parameters.testMode & ~grid::TM_DIFFERENCE) | difference);
    grid.LoadAdjacentPercent(NodeMatrixOfShape(parameters.adjacentPercent, grid.YCount(), grid.XCount()));
    grid.SetSampleUpper(NodeMatrixOfShape(parameters.sampleLimits.upper, grid.YCount(), grid.XCount()));
    grid.SetSampleLower(NodeMatrixOfShape(parameters.sampleLimits.lower, grid.YCount(), grid.XCount()));
    ApplyMarks(parameters.marks, grid);
}

}  // namespace zx
