#pragma once
// The touch and key areas of a panel type applied to the running station, as a parameter file
// load and the legacy import both do it: the grid shaped after the new areas, both areas written
// to the controller with the backup command, then the grid's kinds, panel thresholds, size and
// display style. The connection initialisation that follows reads the areas back.
//
// Runs on the window thread with acquisition stopped.

#include <string>
#include <utility>

#include "acquisition/Station.h"
#include "params/AreaValidation.h"

namespace zx {

class AreaApplication {
  public:
    explicit AreaApplication(Station& station) : station_(station) {}

    // The check of both areas against the connected controller's matrix.
    AreaValidation Check(const AreaSetting& touch, const AreaSetting& key) const;

    // Returns what failed on the way for the operator, empty when everything was written. The
    // panel type's other settings are the record's: the connection initialisation that follows
    // derives them onto the reshaped grid.
    std::string Apply(const AreaSetting& touch, const AreaSetting& key);

    // The grid's rows (Y lines) and columns (X lines) for these areas: the used extents.
    static std::pair<int, int> GridShape(const AreaSetting& touch, const AreaSetting& key);

  private:
    void ShapeGrid(const AreaSetting& touch, const AreaSetting& key);
    void FinishGrid(const AreaSetting& touch, const AreaSetting& key);

    Station& station_;
};

}  // namespace zx
