#include "acquisition/ParameterFileSave.h"

#include "acquisition/AreaApplication.h"
#include "acquisition/PanelSettingsOnGrid.h"
#include "acquisition/ScreenLimitsOnGrid.h"
#include "params/FileReplace.h"
#include "params/ParameterFile.h"

namespace zx {

ParameterSet ParameterFileSave::Current() const {
    ParameterSet set;
    const AreaPair areas = station_.Areas().Get();
    set.panel = areas.touch;
    set.key = areas.key;
    const StationParameters& parameters = station_.Parameters();
    set.configuration = parameters.configuration;
    set.marks = parameters.marks;
    set.sampleLimits = parameters.sampleLimits;
    grid::CColorGrid& grid = station_.Grid();
    const auto guard = grid.Lock();
    // Saved in difference mode, the file says so the way the stations on the line write it.
    set.testMode = parameters.testMode | (grid.GetTestMode() & grid::TM_DIFFERENCE);
    set.screenLimits = FromGridScreenLimits(grid.GetScreenLimits());
    // The record's percentages in the shape of the grid its areas give.
    const auto [rows, columns] = AreaApplication::GridShape(areas.touch, areas.key);
    set.adjacentPercent = NodeMatrixOfShape(parameters.adjacentPercent, rows, columns);
    return set;
}

ParameterFileOutcome ParameterFileSave::Run(const std::filesystem::path& file) const {
    const std::string text = ParameterFileText(Current());
    if (const std::error_code error = ReplaceFile(file, text)) {
        return {ParameterFileOutcome::Result::Failed,
                std::string(kSaveFailed) + "\n" + file.string() + "\n" + error.message()};
    }
    return {ParameterFileOutcome::Result::Done, kSaved};
}

}  // namespace zx
