#pragma once
// The shift report as one self-contained HTML page (no file beside it: the failure map is an
// inline SVG picture): the span, yield and pace, failing panels by cause, the per-node failure
// map of the matrix, the nodes that failed most (with their capability index), the nodes of
// lowest capability index against their limits and the nodes whose readings drifted most.

#include <string>

#include "records/database/NodeStatistics.h"
#include "records/database/ShiftFigures.h"

namespace zx {

struct ReportHeading {
    std::string database;  // where the figures come from (no password)
    std::string since;     // local times, as given or chosen
    std::string until;
    std::string model;     // empty: every model
};

std::string ShiftReportHtml(const ShiftFigures& figures, const std::vector<NodeStatistics>& nodes,
                            const ReportHeading& heading);

}  // namespace zx
