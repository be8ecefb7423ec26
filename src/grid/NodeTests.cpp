/*
 * Judges one frame: all readings are first copied into the nodes' raw and value, then each covered
 * node gets its zero, high and low bits and fail causes from the threshold, sample limit and
 * adjacent tests, and panel and key failures are gathered into resultFlags. The adjacent test uses
 * the up, left, down and right neighbours chosen by position within the panel lines, counting only
 * those inside the matrix that carry NS_TOUCH.
 */
#include "grid/NodeTests.h"

#include <algorithm>
#include <limits>

namespace zx::grid {

int ChooseNeighbours(int y, int x, const GroupLines& p, std::array<std::array<int, 2>, 4>& out) {
    const std::array<int, 2> up{y - 1, x};
    const std::array<int, 2> left{y, x - 1};
    const std::array<int, 2> down{y + 1, x};
    const std::array<int, 2> right{y, x + 1};
    auto set = [&out](std::initializer_list<std::array<int, 2>> list) {
        int n = 0;
        for (const auto& e : list) out[static_cast<std::size_t>(n++)] = e;
        return n;
    };
    // The first matching row wins, so on a panel one line high (yFirst = yLast) the yFirst rows
    // apply; at (yFirst, xFirst) only down and right are taken.
    if (y == p.yFirst && x == p.xFirst) return set({down, right});
    if (y == p.yFirst && x == p.xLast) return set({left, down});
    if (y == p.yFirst) return set({left, down, right});
    if (y == p.yLast && x == p.xFirst) return set({up, right});
    if (y == p.yLast && x == p.xLast) return set({up, left});
    if (y == p.yLast) return set({up, left, right});
    if (x == p.xFirst) return set({up, down, right});
    if (x == p.xLast) return set({up, left, down});
    return set({up, left, down, right});
}

namespace {

struct NeighbourValues {
    // Starts at the opposite extremes so the first counted neighbour sets both; any stays false
    // when none is counted.
    std::int32_t max = std::numeric_limits<std::int32_t>::min();
    std::int32_t min = std::numeric_limits<std::int32_t>::max();
    bool any = false;
    void Take(const GridNode& neighbour) {
        // Only NS_TOUCH is looked at; the neighbour's other status bits do not exclude it.
        if (!(neighbour.status & NS_TOUCH)) return;
        max = std::max(max, neighbour.value);
        min = std::min(min, neighbour.value);
        any = true;
    }
};

// Largest and smallest reading of the counted neighbours of the node at `row[x]` (row y of a
// yCount × xCount matrix): chosen by the panel lines, inside the matrix, NS_TOUCH.
NeighbourValues CollectNeighbours(const GridNode* row, int y, int x, int yCount, int xCount,
                                  const GroupLines& panel) {
    const unsigned mask = NeighbourMask(y, x, panel);
    NeighbourValues result;
    // row points at row y, so row[x - xCount] is the node above and row[x + xCount] the node
    // below; the index checks drop neighbours outside the matrix that the mask still names.
    if ((mask & kNeighbourUp) && y > 0) result.Take(row[x - xCount]);
    if ((mask & kNeighbourLeft) && x > 0) result.Take(row[x - 1]);
    if ((mask & kNeighbourDown) && y + 1 < yCount) result.Take(row[x + xCount]);
    if ((mask & kNeighbourRight) && x + 1 < xCount) result.Take(row[x + 1]);
    return result;
}

}  // namespace

bool AdjacentPanelLines(const GridData& data, GroupLines& lines) {
    if (data.groups.empty()) {
        lines = {0, data.YCount() - 1, 0, data.XCount() - 1};
        return true;
    }
    // False while group 0 is disabled or LinesOfGroup fails, which turns the adjacent test off for
    // the whole frame.
    return data.groups[0].enabled && data.LinesOfGroup(0, lines);
}

void EvaluateNodes(GridData& data, const IntMatrix& frame) {
    // Cleared before the size check, so a frame with no overlap leaves both flags clear.
    data.resultFlags &= ~(RF_PANEL_FAIL | RF_KEY_FAIL);

    // Only the overlap of grid and frame is loaded and judged; nodes beyond it keep raw, value,
    // status and failCauses from before.
    const int yEnd = std::min(data.YCount(), Rows(frame));
    const int xEnd = std::min(data.XCount(), Cols(frame));
    if (yEnd <= 0 || xEnd <= 0) return;

    const int yCount = data.YCount();
    const int xCount = data.XCount();
    GridNode* const nodes = data.nodes.data();

    // Pass 1: load the readings.
    const int frameStride = Cols(frame);
    for (int y = 0; y < yEnd; ++y) {
        // The frame is read with its own column count as stride, which may differ from the grid's
        // xCount used for node rows.
        const std::int32_t* in = frame.data() + static_cast<std::ptrdiff_t>(y) * frameStride;
        GridNode* row = nodes + static_cast<std::ptrdiff_t>(y) * xCount;
        for (int x = 0; x < xEnd; ++x) {
            GridNode& n = row[x];
            n.raw = in[x];
            // 32-bit wrap-around, without signed-overflow UB.
            n.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(n.offset) +
                                                static_cast<std::uint32_t>(n.raw));
        }
    }

    // Pass 2: judge.
    const std::uint32_t chk = data.checkMask;
    const std::uint32_t mode = data.testMode;
    const bool threshold = (mode & TM_THRESHOLD) != 0;
    const bool sample = (mode & TM_SAMPLE) != 0;
    // Locals, so that the stores to the nodes need not reload them.
    const std::int32_t panelUpper = data.panelUpper;
    const std::int32_t panelLower = data.panelLower;
    const std::int32_t keyUpper = data.keyUpper;
    const std::int32_t keyLower = data.keyLower;
    GroupLines panelLines;
    const bool adjacent = (mode & TM_ADJACENT) != 0 && AdjacentPanelLines(data, panelLines);
    std::uint32_t fail = 0;
    // Starts as the factors of 0 %, so nodes whose adjacentPercent is 0 reuse them.
    AdjacentFactors factors = AdjacentFactors::Of(0.0);

    for (int y = 0; y < yEnd; ++y) {
        GridNode* row = nodes + static_cast<std::ptrdiff_t>(y) * xCount;
        const std::int32_t* upperRow = data.sampleUpper.data() + static_cast<std::ptrdiff_t>(y) * xCount;
        const std::int32_t* lowerRow = data.sampleLower.data() + static_cast<std::ptrdiff_t>(y) * xCount;
        for (int x = 0; x < xEnd; ++x) {
            GridNode& n = row[x];
            std::uint32_t s = n.status;
            std::uint8_t causes = 0;
            // Without CHK_ZERO, NS_ZERO stays as it was and still keeps the node from being
            // judged.
            if (chk & CHK_ZERO) {
                s &= ~NS_ZERO;
                if (n.value == 0) s |= NS_ZERO;
            }
            // Masked nodes are never judged, whatever other kind bits they carry.
            const bool judged = (s & (NS_ZERO | NS_MASK)) == 0;
            const bool panel = judged && (s & NS_TOUCH) != 0;
            // A node carrying both NS_TOUCH and NS_KEY is judged against both sets of limits.
            const bool key = judged && (s & NS_KEY) != 0;
            const std::int32_t v = n.value;
            const std::int32_t upperLimit = upperRow[x];
            const std::int32_t lowerLimit = lowerRow[x];

            NeighbourValues around;
            AdjacentLimits adj{0, 0};
            // Neighbours are collected only for panel nodes, so key nodes never take the adjacent
            // test.
            if (adjacent && panel && (chk & (CHK_HIGH | CHK_LOW))) {
                around = CollectNeighbours(row, y, x, yCount, xCount, panelLines);
                if (around.any) {
                    // Bitwise-equal percentages share their factors (NaN never compares equal).
                    if (!(factors.percent == n.adjacentPercent))
                        factors = AdjacentFactors::Of(n.adjacentPercent);
                    // Example: v = 20000 with adjacentPercent 1000 gives factors 1.1 and 0.9, so
                    // hi is 22000 and lo is 18000. The node fails high if a counted neighbour
                    // reads above 22000 and fails low if one reads below 18000.
                    adj = ComputeAdjacentLimits(v, factors);
                }
            }

            if (chk & CHK_HIGH) {
                s &= ~NS_HIGH;
                std::uint32_t high = 0;
                if (panel) {
                    // The comparisons are strict, so a value equal to a limit passes.
                    if (threshold && panelUpper < v) {
                        high |= RF_PANEL_FAIL;
                        causes |= FC_THRESHOLD_HIGH;
                    }
                    if (sample && upperLimit < v) {
                        high |= RF_PANEL_FAIL;
                        causes |= FC_SAMPLE_HIGH;
                    }
                    if (around.any && around.max > adj.hi) {
                        high |= RF_PANEL_FAIL;
                        causes |= FC_ADJACENT;
                    }
                }
                if (key) {
                    if (threshold && keyUpper < v) {
                        high |= RF_KEY_FAIL;
                        causes |= FC_THRESHOLD_HIGH;
                    }
                    if (sample && upperLimit < v) {
                        high |= RF_KEY_FAIL;
                        causes |= FC_SAMPLE_HIGH;
                    }
                }
                // NS_HIGH is rewritten only when CHK_HIGH is set; otherwise it keeps its earlier
                // value.
                if (high) s |= NS_HIGH;
                fail |= high;
            }
            if (chk & CHK_LOW) {
                s &= ~NS_LOW;
                std::uint32_t low = 0;
                if (panel) {
                    if (threshold && v < panelLower) {
                        low |= RF_PANEL_FAIL;
                        causes |= FC_THRESHOLD_LOW;
                    }
                    if (sample && v < lowerLimit) {
                        low |= RF_PANEL_FAIL;
                        causes |= FC_SAMPLE_LOW;
                    }
                    if (around.any && around.min < adj.lo) {
                        low |= RF_PANEL_FAIL;
                        causes |= FC_ADJACENT;
                    }
                }
                if (key) {
                    if (threshold && v < keyLower) {
                        low |= RF_KEY_FAIL;
                        causes |= FC_THRESHOLD_LOW;
                    }
                    if (sample && v < lowerLimit) {
                        low |= RF_KEY_FAIL;
                        causes |= FC_SAMPLE_LOW;
                    }
                }
                if (low) s |= NS_LOW;
                fail |= low;
            }
            n.status = s;
            // failCauses is overwritten for every covered node, so it holds only the tests run in
            // this frame; FC_ADJACENT does not tell the side, but NS_HIGH and NS_LOW do.
            n.failCauses = causes;
        }
    }
    // One failing panel node is enough to set RF_PANEL_FAIL, and one failing key node is enough to
    // set RF_KEY_FAIL.
    data.resultFlags |= fail;
}

}  // namespace zx::grid
