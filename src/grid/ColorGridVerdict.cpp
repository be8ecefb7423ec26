// The grid's frames: statistics, node tests, colours, shorted lines, the verdict, layout and texts.
#include "grid/ColorGrid.h"

#include <limits>

#include "grid/AreaStatistics.h"
#include "grid/GridLayout.h"
#include "grid/NodeTests.h"
#include "grid/RecordTexts.h"
#include "grid/Recolour.h"
#include "grid/ScreenCheck.h"

namespace zx::grid {

// ---- statistics -----------------------------------------------------------------------------

AreaStats CColorGrid::GetAreaStatistics(int group) const {
    Guard g(*this);
    // Computed fresh from the current nodes on each call; nothing is cached.
    return ComputeAreaStats(d_, group);
}

void CColorGrid::GetAreaStats(std::int32_t& max, std::int32_t& min, std::int32_t& avg, int group) const {
    // The lock is taken inside GetAreaStatistics only. This variant drops the spread.
    const AreaStats s = GetAreaStatistics(group);
    max = s.max;
    min = s.min;
    avg = s.avg;
}

void CColorGrid::GetAreaStatsEx(std::int32_t& max, std::int32_t& min, std::int32_t& avg, std::int32_t& spread,
                                int group) const {
    const AreaStats s = GetAreaStatistics(group);
    max = s.max;
    min = s.min;
    avg = s.avg;
    spread = s.spread;
}

std::string CColorGrid::GetStatisticText() const {
    Guard g(*this);
    return d_.statisticText;
}

std::array<TextLine, 4> CColorGrid::GetStatisticLines() const {
    Guard g(*this);
    return d_.statisticLines;
}

// ---- frames, colours, verdict ---------------------------------------------------------------

void CColorGrid::EvaluateFrame(const IntMatrix& frame) {
    Guard g(*this);
    // A frame with no rows is ignored, and nodes, flags and texts stay as they were.
    if (Rows(frame) == 0) return;
    // Nodes are evaluated first so the screen check below works on this frame's values.
    EvaluateNodes(d_, frame);

    // Screen check. Difference mode only shows how far each node moved: nothing is checked,
    // so a panel cannot fail by the whole screen's figures either.
    const ScreenLimits& limits = d_.screenLimits;
    if (limits.ScreenThresholdEnable == 0 || (d_.testMode & TM_DIFFERENCE)) {
        for (TextLine& line : d_.statisticLines) HideStatisticLine(line);
        d_.statisticText.clear();
        Queue(WM_GRID_LIMIT_SHOW, 0);
    } else {
        const AreaStats stats = ComputeAreaStats(d_, 0);
        // A failing screen check sets RF_PANEL_FAIL. Nothing in this method clears it, so it stays
        // until the result flags are reset.
        if (RunScreenCheck(limits, stats, d_.statisticLines, d_.statisticText)) d_.resultFlags |= RF_PANEL_FAIL;
        // ViewMode bit 1 drives the first limit display and bit 2 the second. ViewMode 6 sends 1
        // and 1; ViewMode 2 sends 1 and 0.
        Queue(WM_GRID_LIMIT_SHOW, (limits.ViewMode >> 1) & 1);
        Queue(WM_GRID_LIMIT_SHOW2, (limits.ViewMode >> 2) & 1);
    }
    // Recolouring comes last so the picture reflects both the node results and the screen check.
    RecolourLocked();
}

// Assumes the caller already holds the lock; Recolour is the locking entry point.
void CColorGrid::RecolourLocked() { RecolourNodes(d_); }

void CColorGrid::Recolour() {
    Guard g(*this);
    RecolourLocked();
}

void CColorGrid::MarkShorts(int xLine, int yLine, int kind) {
    Guard g(*this);
    // Kinds 1 to 3 pick a short bit. Any other kind gives no status bits but still sets the result
    // flags below.
    const std::uint32_t bits = kind == 1 ? NS_SHORT_V : kind == 2 ? NS_SHORT_G : kind == 3 ? NS_SHORT_S : 0;
    PositionList positions;
    if (xLine > 0) {
        GridData::FindEntries(d_.xAxis, xLine - 1, positions);
        if (positions.empty()) {
            // The shorted line has no visible entry, so it is flagged as unshown instead of being
            // marked.
            d_.resultFlags |= RF_SHORT_UNSHOWN;
        } else {
            // Sets the short bit on the whole column, from row 0 to the last row.
            for (int x : positions) ApplyStatusLocked(0, x, d_.YCount() - 1, x, bits, 0, OP_SET);
            d_.resultFlags |= RF_SHORT_MARKED;
        }
    }
    if (yLine > 0) {
        GridData::FindEntries(d_.yAxis, yLine - 1, positions);
        if (positions.empty()) {
            d_.resultFlags |= RF_SHORT_UNSHOWN;
        } else {
            for (int y : positions) ApplyStatusLocked(y, 0, y, d_.XCount() - 1, bits, 0, OP_SET);
            d_.resultFlags |= RF_SHORT_MARKED;
        }
    }
}

void CColorGrid::ForgetShorts() {
    Guard g(*this);
    d_.resultFlags &= ~(RF_SHORT_MARKED | RF_SHORT_UNSHOWN);
}

std::string CColorGrid::UpdateVerdict() {
    Guard g(*this);
    const std::uint32_t flags = d_.resultFlags;
    const char* word = "";
    // Later tests override earlier ones. PASS needs no flag other than RF_ACTIVE, and panel or key
    // failure or a marked short gives FAIL. An unshown short always blanks the word, so
    // RF_PANEL_FAIL | RF_SHORT_UNSHOWN gives "".
    if ((flags & ~RF_ACTIVE) == 0) word = "PASS";
    if (flags & (RF_PANEL_FAIL | RF_KEY_FAIL)) word = "FAIL";
    if (flags & RF_SHORT_MARKED) word = "FAIL";
    if (flags & RF_SHORT_UNSHOWN) word = "";
    d_.verdict = word;
    // The counters stop at the int32 maximum instead of overflowing (after 2^31 paints).
    auto count = [](std::int32_t& n) {
        if (n < std::numeric_limits<std::int32_t>::max()) ++n;
    };
    if (d_.verdict == "PASS") count(d_.nColorGridCounter_Pass);
    if (d_.verdict == "FAIL") count(d_.nColorGridCounter_Fail);
    // A changed word is posted and both counters are zeroed, including the one just incremented. A
    // FAIL after a PASS leaves the fail counter at 0, not 1.
    if (d_.verdict != d_.previousVerdict) {
        Queue(WM_GRID_VERDICT, 0, d_.verdict);
        d_.nColorGridCounter_Pass = 0;
        d_.nColorGridCounter_Fail = 0;
    }
    d_.previousVerdict = d_.verdict;
    return d_.verdict;
}

void CColorGrid::ClearVerdict() {
    Guard g(*this);
    // The empty word is posted only if a word was showing. Clearing previousVerdict makes the next
    // UpdateVerdict post its word even if it matches the old one.
    if (!d_.verdict.empty()) Queue(WM_GRID_VERDICT, 0, std::string());
    d_.verdict.clear();
    d_.previousVerdict.clear();
}

void CColorGrid::SetFixtureEmpty(bool empty) {
    Guard g(*this);
    d_.fixtureEmpty = empty;
}

bool CColorGrid::FixtureEmpty() const {
    Guard g(*this);
    return d_.fixtureEmpty;
}

std::string CColorGrid::GetVerdict() const {
    Guard g(*this);
    return d_.verdict;
}

// ---- layout and texts -----------------------------------------------------------------------

void CColorGrid::LayOut(const GridRect& client) {
    Guard g(*this);
    LayOutGrid(d_, client);
}

GridRect CColorGrid::GetClientRect() const {
    Guard g(*this);
    return d_.client;
}

std::string CColorGrid::GetRawDataText() const {
    Guard g(*this);
    return RawDataText(d_);
}

}  // namespace zx::grid
