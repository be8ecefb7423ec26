#pragma once
// The panel type's settings that the grid judges with, applied to a grid already shaped after
// the areas: test modes, adjacent-node percentages, sample limits and marks. Every path that
// shapes the grid (the connection start-up, a file load, an import, a change of areas) ends
// here, so the grid never judges with anything the station's record does not hold.

#include "grid/ColorGrid.h"
#include "params/StationParameters.h"

namespace zx {

// Difference mode stays as the grid has it: it is not part of the panel type. Per-node settings
// are taken for the nodes the grid has: the record holds them in the shape its areas give, and
// a grid drawn on the whole matrix, or one grown by new areas (such as an old parameter set's,
// which carries no percentages), gives a node the record does not cover the settings of the
// nearest node it covers — never 0, which would fail every panel there. An empty record gives
// 0 everywhere (no limits: the sample test needs samples).
void ApplyPanelSettings(const StationParameters& parameters, grid::CColorGrid& grid);

// A per-node matrix of the record in another shape: nodes it covers keep their values, a node
// beyond its last row or column takes the value of the nearest node it covers; an empty matrix
// gives 0 everywhere.
ParameterMatrix NodeMatrixOfShape(const ParameterMatrix& matrix, int yCount, int xCount);

// The record's per-node settings that judge (adjacent percentages and sample limits) cut or
// grown to the grid new areas give, so that a change of areas keeps every node's settings
// instead of dropping the sample test's limits to 0. Empty matrices stay empty. The samples
// and their average stay as they were taken: limits are derived again only from new samples.
void FitPanelSettingsToShape(StationParameters& parameters, int yCount, int xCount);

}  // namespace zx
