/*
 * Looks up lines on the two axes and resolves a group's stored corners into an ordered line
 * rectangle. FindEntries and EntriesInRange list visible axis positions, and LinesOfGroup passes
 * each stored corner through LineAt before ordering it, so a rectangle dragged in any direction
 * scans the same way.
 */
#include "grid/GridData.h"

#include <algorithm>

namespace zx::grid {

int GridData::LineAt(const std::vector<AxisEntry>& axis, int position) {
    if (position >= 0 && position < static_cast<int>(axis.size()))
        return axis[static_cast<std::size_t>(position)].line;
    // A position outside the axis maps to itself: −1 gives −1, and 50 on a 40-entry axis gives 50.
    return position;
}

void GridData::FindEntries(const std::vector<AxisEntry>& axis, int line, PositionList& out) {
    out.clear();
    for (std::size_t i = 0; i < axis.size(); ++i)
        if (axis[i].visible && axis[i].line == line) out.push_back(static_cast<int>(i));
}

void GridData::EntriesInRange(const std::vector<AxisEntry>& axis, int lo, int hi, PositionList& out) {
    out.clear();
    for (std::size_t i = 0; i < axis.size(); ++i)
        if (axis[i].visible && axis[i].line >= lo && axis[i].line <= hi) out.push_back(static_cast<int>(i));
}

bool GridData::LinesOfGroup(int index, GroupLines& lines) const {
    if (!HasGroup(index)) return false;
    const GridGroup& g = groups[static_cast<std::size_t>(index)];
    const int y1 = LineAt(yAxis, g.yFirst);
    const int y2 = LineAt(yAxis, g.yLast);
    const int x1 = LineAt(xAxis, g.xFirst);
    const int x2 = LineAt(xAxis, g.xLast);
    lines.yFirst = std::min(y1, y2);
    lines.yLast = std::max(y1, y2);
    lines.xFirst = std::min(x1, x2);
    lines.xLast = std::max(x1, x2);
    return true;
}

}  // namespace zx::grid
