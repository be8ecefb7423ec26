// Everything the grid knows, as one plain record, with the axis and group
// geometry every grid algorithm shares. CColorGrid owns one and guards it with its lock;
// the algorithms (NodeTests, ScreenCheck, Recolour, GridLayout, …) work on it directly.
#pragma once

#include <array>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridTypes.h"
#include "grid/MouseState.h"

namespace zx::grid {

// Axis positions, kept on the stack for the usual matrix sizes (≤ 64 lines).
using PositionList = boost::container::small_vector<int, 64>;

// Lines of a group rectangle, already ordered (first ≤ last).
struct GroupLines {
    int yFirst = 0;
    int yLast = 0;
    int xFirst = 0;
    int xLast = 0;
};

struct GridData {
    // Node matrix and the two sample-limit matrices, always of the same extents [y][x]; empty
    // (0 × 0) as default-constructed, not from a constant extents[0][0], which GCC 12 at -O3
    // falsely reports as an out-of-bounds write inside Boost's allocator.
    NodeMatrix nodes;
    IntMatrix sampleUpper;
    IntMatrix sampleLower;

    std::vector<AxisEntry> yAxis;  // one entry per first index
    std::vector<AxisEntry> xAxis;  // one entry per second index
    std::vector<GridGroup> groups; // group 0 PANEL, group 1 KEY

    std::uint32_t testMode = TM_THRESHOLD;
    std::uint32_t checkMask = 0;
    std::uint32_t resultFlags = 0;
    std::int32_t panelLower = 0;
    std::int32_t panelUpper = 0;
    std::int32_t keyLower = 0;
    std::int32_t keyUpper = 0;
    ScreenLimits screenLimits;
    std::uint8_t displayStyle = STYLE_COLOUR;
    std::int32_t numberingBase = 0;
    bool nodesHidden = false;
    std::array<std::int32_t, 8> upperExtern{};  // legacy parameter import only
    std::array<std::int32_t, 8> lowerExtern{};

    // Observed range of colour group 0 from the last Recolour.
    std::int32_t scaleMin = 0;
    std::int32_t scaleMax = 0;
    std::int32_t scaleMid = 0;

    std::string statisticText;              // screen-statistic texts of the last frame
    std::array<TextLine, 4> statisticLines; // STAT_MAX, STAT_MIN, STAT_RANGE, STAT_SPREAD
    TextLine banner;                        // {false, "", 0x0000FF}

    std::string verdict;          // the grid's window text
    std::string previousVerdict;
    std::int32_t nColorGridCounter_Pass = 0;
    std::int32_t nColorGridCounter_Fail = 0;
    // The last frame was measured with no product on the fixture (its placement value below the
    // trigger): the picture asks for a product instead of showing the verdict word, which stays
    // as it is for everything else (counters, records, buzzer).
    bool fixtureEmpty = false;

    GridRect client;  // client rectangle of the last layout
    MouseState mouse;

    // ---- geometry --------------------------------------------------------------------
    int YCount() const { return static_cast<int>(nodes.shape()[0]); }
    int XCount() const { return static_cast<int>(nodes.shape()[1]); }
    bool Empty() const { return nodes.num_elements() == 0; }
    bool Inside(int y, int x) const { return y >= 0 && x >= 0 && y < YCount() && x < XCount(); }
    GridNode& Node(int y, int x) { return nodes.data()[static_cast<std::size_t>(y * XCount() + x)]; }
    const GridNode& Node(int y, int x) const {
        return nodes.data()[static_cast<std::size_t>(y * XCount() + x)];
    }

    // Line shown at an axis position. A position outside its axis is taken as its own line
    // (the identity the axes always hold), so a rectangle reaching beyond the grid covers the
    // part of it that lies inside.
    static int LineAt(const std::vector<AxisEntry>& axis, int position);
    // Positions of all visible entries that show `line`, in axis order.
    static void FindEntries(const std::vector<AxisEntry>& axis, int line, PositionList& out);
    // Positions of all visible entries with lo ≤ line ≤ hi, in axis order.
    static void EntriesInRange(const std::vector<AxisEntry>& axis, int lo, int hi, PositionList& out);

    bool HasGroup(int index) const { return index >= 0 && index < static_cast<int>(groups.size()); }
    // The ordered lines of group `index`'s rectangle; false when there is no such group.
    bool LinesOfGroup(int index, GroupLines& lines) const;

    // Calls f(y, x) for every node in group `index`'s rectangle, y outer, x inner, in axis
    // order. Nothing for an index that names no group.
    template <class F>
    void ForEachNodeInGroup(int index, F&& f) const {
        GroupLines lines;
        if (!LinesOfGroup(index, lines)) return;
        PositionList ys;
        PositionList xs;
        EntriesInRange(yAxis, lines.yFirst, lines.yLast, ys);
        EntriesInRange(xAxis, lines.xFirst, lines.xLast, xs);
        for (int y : ys)
            for (int x : xs) f(y, x);
    }

    // Calls f(y, x) for every node shown on a visible Y entry and a visible X entry.
    template <class F>
    void ForEachShownNode(F&& f) const {
        for (int y = 0; y < static_cast<int>(yAxis.size()) && y < YCount(); ++y) {
            if (!yAxis[static_cast<std::size_t>(y)].visible) continue;
            for (int x = 0; x < static_cast<int>(xAxis.size()) && x < XCount(); ++x)
                if (xAxis[static_cast<std::size_t>(x)].visible) f(y, x);
        }
    }
};

}  // namespace zx::grid
