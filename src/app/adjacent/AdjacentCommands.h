#pragma once
// The adjacent-node limits from the main window: the whole touch area (command 32851), a
// rectangle drawn on the grid in mark-region mode, one double-clicked node, and the test's
// switch (command 32853). The operator is asked for a whole percentage; the station's record
// keeps it per node in hundredths of a percent (the parameter file saves it from there), and
// the grid judges with the record's percentages.

#include <cstdint>
#include <functional>
#include <optional>

#include "app/adjacent/AdjacentScope.h"

namespace zx {

class AreaRecords;
struct StationParameters;
namespace grid {
class CColorGrid;
}

class AdjacentCommands {
  public:
    // Asks for the percentage of `scope`: none when the operator cancels.
    using Ask = std::function<std::optional<int>(const AdjacentScope& scope)>;

    AdjacentCommands(grid::CColorGrid& grid, const AreaRecords& areas, StationParameters& parameters, Ask ask);

    // Every node of the grid gets the percentage (the dialog names the touch area); the test is
    // switched on.
    void WholeTouchArea();
    // The nodes of the rectangle between two corners (lines in any order) get the percentage;
    // the test is switched on.
    void Rectangle(int y1, int x1, int y2, int x2);
    // The node gets the percentage; the dialog starts from its present one. Nothing happens for a
    // node outside the grid, or outside every area while the grid has areas.
    void Node(int y, int x);

    void ToggleTest();
    bool TestEnabled() const;

  private:
    void SwitchTestOn();
    // Sets the percentage (hundredths) of the nodes of the rectangle in the record, then on the
    // grid. The caller holds the grid's lock.
    void SetPercent(int y1, int x1, int y2, int x2, std::int32_t hundredths);

    grid::CColorGrid& grid_;
    const AreaRecords& areas_;
    StationParameters& parameters_;
    Ask ask_;
};

}  // namespace zx
