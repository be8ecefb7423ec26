// The grid's per-node and whole-screen limits: adjacent-node percentages, sample limits,
// area thresholds, screen limits and the test settings.
#include "grid/ColorGrid.h"

#include <algorithm>

#include "grid/AreaStatistics.h"

namespace zx::grid {

// ---- adjacent-node limits ----------------------------------------------------------------

void CColorGrid::SetAllAdjacentPercent(double p) {
    // Sets every node and then recolours. The single-node, region and matrix setters below do not
    // recolour, so their changes show only at the next recolour.
    Guard g(*this);
    GridNode* nodes = d_.nodes.data();
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) nodes[i].adjacentPercent = p;
    RecolourLocked();
}

void CColorGrid::SetAdjacentPercent(int y, int x, double p) {
    Guard g(*this);
    // Coordinates outside the grid are ignored without any error.
    if (d_.Inside(y, x)) d_.Node(y, x).adjacentPercent = p;
}

std::int32_t CColorGrid::GetAdjacentPercent(int y, int x) const {
    Guard g(*this);
    // A position outside the grid reads as 0. Inside it, the stored double is converted with
    // TruncToInt.
    return d_.Inside(y, x) ? TruncToInt(d_.Node(y, x).adjacentPercent) : 0;
}

void CColorGrid::SetAdjacentPercentRegion(int y1, int x1, int y2, int x2, double p, std::uint32_t skipMask) {
    Guard g(*this);
    // Both corners must lie inside the grid, otherwise nothing changes. They may come in either
    // order because the loops run from min to max: (y 5, x 2) to (y 3, x 4) covers y 3..5 and x
    // 2..4.
    if (!d_.Inside(y1, x1) || !d_.Inside(y2, x2)) return;
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            GridNode& n = d_.Node(y, x);
            // A node whose status shares any bit with skipMask keeps its value, so a skipMask of 0
            // changes every node in the region.
            if (!(n.status & skipMask)) n.adjacentPercent = p;
        }
}

void CColorGrid::LoadAdjacentPercent(const IntMatrix& matrix) {
    Guard g(*this);
    // Copies only where the matrix and the grid overlap, and the rest of the grid keeps its
    // values. For example, a 10×20 grid and a 12×15 matrix fill rows 0..9 and columns 0..14.
    const int yEnd = std::min(d_.YCount(), Rows(matrix));
    const int xEnd = std::min(d_.XCount(), Cols(matrix));
    for (int y = 0; y < yEnd; ++y)
        for (int x = 0; x < xEnd; ++x) d_.Node(y, x).adjacentPercent = matrix[y][x];
}

IntMatrix CColorGrid::GetAdjacentPercentMatrix() const {
    Guard g(*this);
    // The flat index i addresses the same [y][x] in both arrays only because the result has the
    // node matrix's extents and the same element order.
    IntMatrix m = MakeIntMatrix(d_.YCount(), d_.XCount());
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i)
        m.data()[i] = TruncToInt(d_.nodes.data()[i].adjacentPercent);
    return m;
}

// ---- sample limits -------------------------------------------------------------------------

namespace {

// True only when the matrix has exactly the grid's row and column counts.
bool SameExtents(const IntMatrix& m, const GridData& d) { return Rows(m) == d.YCount() && Cols(m) == d.XCount(); }

}  // namespace

void CColorGrid::SetSampleUpper(const IntMatrix& matrix) {
    Guard g(*this);
    // A matrix of other extents, or an empty grid, is ignored and the previous limits stay. This
    // keeps both sample matrices the same shape as the node matrix.
    if (d_.Empty() || !SameExtents(matrix, d_)) return;
    d_.sampleUpper = matrix;
}

void CColorGrid::SetSampleLower(const IntMatrix& matrix) {
    Guard g(*this);
    if (d_.Empty() || !SameExtents(matrix, d_)) return;
    d_.sampleLower = matrix;
}

IntMatrix CColorGrid::GetSampleUpper() const {
    Guard g(*this);
    return d_.sampleUpper;
}

IntMatrix CColorGrid::GetSampleLower() const {
    Guard g(*this);
    return d_.sampleLower;
}

// Fills `raw` with the raw matrix. The row holds 1, then the panel's max, min, avg and spread,
// then the same four for the key area.
void CColorGrid::CaptureSample(IntMatrix& raw, std::array<std::int32_t, 9>& row) const {
    Guard g(*this);
    AssignMatrix(raw, GetRawMatrix());
    const AreaStats panel = ComputeAreaStats(d_, 0);
    AreaStats key;  // −1 each
    // Key statistics are computed only when both groups exist; otherwise the key slots keep
    // AreaStats' defaults.
    if (d_.groups.size() == 2) key = ComputeAreaStats(d_, 1);
    row = {1, panel.max, panel.min, panel.avg, panel.spread, key.max, key.min, key.avg, key.spread};
}

// ---- thresholds and settings --------------------------------------------------------------

void CColorGrid::SetPanelThresholds(std::int32_t lower, std::int32_t upper) {
    Guard g(*this);
    d_.panelLower = lower;
    d_.panelUpper = upper;
    // Panel thresholds recolour at once, whereas the key thresholds below are only stored.
    RecolourLocked();
}

void CColorGrid::SetKeyThresholds(std::int32_t lower, std::int32_t upper) {
    Guard g(*this);
    d_.keyLower = lower;
    d_.keyUpper = upper;
}

std::int32_t CColorGrid::GetPanelLower() const {
    Guard g(*this);
    return d_.panelLower;
}
std::int32_t CColorGrid::GetPanelUpper() const {
    Guard g(*this);
    return d_.panelUpper;
}
std::int32_t CColorGrid::GetKeyLower() const {
    Guard g(*this);
    return d_.keyLower;
}
std::int32_t CColorGrid::GetKeyUpper() const {
    Guard g(*this);
    return d_.keyUpper;
}

void CColorGrid::SetDisplayStyle(int style) {
    Guard g(*this);
    // Only styles 1 to 3 are kept, and anything else falls back to STYLE_COLOUR, so 0 or 7 both
    // give STYLE_COLOUR.
    d_.displayStyle = (style >= 1 && style <= 3) ? static_cast<std::uint8_t>(style) : STYLE_COLOUR;
    RecolourLocked();
}

int CColorGrid::GetDisplayStyle() const {
    Guard g(*this);
    return d_.displayStyle;
}

void CColorGrid::SetNumberingBase(std::int32_t base) {
    Guard g(*this);
    d_.numberingBase = base;
}

std::int32_t CColorGrid::GetNumberingBase() const {
    Guard g(*this);
    return d_.numberingBase;
}

void CColorGrid::SetNodesHidden(bool hidden) {
    Guard g(*this);
    d_.nodesHidden = hidden;
}

bool CColorGrid::GetNodesHidden() const {
    Guard g(*this);
    return d_.nodesHidden;
}

void CColorGrid::SetViewMode(std::int32_t v) {
    Guard g(*this);
    // The screen-limit setters only store values. EvaluateFrame reads them when the next frame is
    // checked.
    d_.screenLimits.ViewMode = v;
}

void CColorGrid::SetScreenThresholdEnable(std::int32_t v) {
    Guard g(*this);
    d_.screenLimits.ScreenThresholdEnable = v;
}

// The limit and its enable flag are always written together.
void CColorGrid::SetRawdataMax(std::int32_t v, std::int32_t enable) {
    Guard g(*this);
    d_.screenLimits.RawdataMax = v;
    d_.screenLimits.RawdataMaxEnable = enable;
}

void CColorGrid::SetRawdataMin(std::int32_t v, std::int32_t enable) {
    Guard g(*this);
    d_.screenLimits.RawdataMin = v;
    d_.screenLimits.RawdataMinEnable = enable;
}

void CColorGrid::SetRawdataRange(std::int32_t v, std::int32_t enable) {
    Guard g(*this);
    d_.screenLimits.RawdataRange = v;
    d_.screenLimits.RawdataRangeEnable = enable;
}

void CColorGrid::SetRawdataVariance(std::int32_t v, std::int32_t enable) {
    Guard g(*this);
    d_.screenLimits.RawdataVariance = v;
    d_.screenLimits.RawdataVarianceEnable = enable;
}

void CColorGrid::SetRawdataRangeDiscardVariance(std::int32_t v, std::int32_t enable) {
    Guard g(*this);
    d_.screenLimits.RawdataRangeDiscardVariance = v;
    d_.screenLimits.RawdataRangeDiscardVarianceEnable = enable;
}

void CColorGrid::SetScreenLimits(const ScreenLimits& limits) {
    Guard g(*this);
    // Replaces every screen limit at once, enable flags included.
    d_.screenLimits = limits;
}

ScreenLimits CColorGrid::GetScreenLimits() const {
    Guard g(*this);
    return d_.screenLimits;
}

void CColorGrid::SetBanner(const std::string& text, bool shown, Colour textColour) {
    Guard g(*this);
    d_.banner = TextLine{shown, text, textColour};
}

TextLine CColorGrid::GetBanner() const {
    Guard g(*this);
    return d_.banner;
}

void CColorGrid::SetExternParameters(const std::array<std::int32_t, 8>& upper,
                                     const std::array<std::int32_t, 8>& lower) {
    Guard g(*this);
    d_.upperExtern = upper;
    d_.lowerExtern = lower;
}

std::uint32_t CColorGrid::GetTestMode() const {
    Guard g(*this);
    return d_.testMode;
}
void CColorGrid::SetTestMode(std::uint32_t mode) {
    Guard g(*this);
    d_.testMode = mode;
}
std::uint32_t CColorGrid::GetCheckMask() const {
    Guard g(*this);
    return d_.checkMask;
}
void CColorGrid::SetCheckMask(std::uint32_t mask) {
    Guard g(*this);
    d_.checkMask = mask;
}
std::uint32_t CColorGrid::GetResultFlags() const {
    Guard g(*this);
    return d_.resultFlags;
}
void CColorGrid::SetResultFlags(std::uint32_t flags) {
    Guard g(*this);
    d_.resultFlags = flags;
}
void CColorGrid::ChangeResultFlags(std::uint32_t setBits, std::uint32_t clearBits) {
    Guard g(*this);
    // Clears before it sets, so a bit named in both masks ends up set. For example, flags 0110,
    // set 0001 and clear 0011 give 0101.
    d_.resultFlags = (d_.resultFlags & ~clearBits) | setBits;
}
void CColorGrid::ChangeCheckMask(std::uint32_t setBits, std::uint32_t clearBits) {
    Guard g(*this);
    d_.checkMask = (d_.checkMask & ~clearBits) | setBits;
}
std::int32_t CColorGrid::GetPassCounter() const {
    Guard g(*this);
    // UpdateVerdict also increments these counters and zeroes them whenever the verdict word
    // changes, so a value set here can be reset by the next change.
    return d_.nColorGridCounter_Pass;
}
void CColorGrid::SetPassCounter(std::int32_t n) {
    Guard g(*this);
    d_.nColorGridCounter_Pass = n;
}
std::int32_t CColorGrid::GetFailCounter() const {
    Guard g(*this);
    return d_.nColorGridCounter_Fail;
}
void CColorGrid::SetFailCounter(std::int32_t n) {
    Guard g(*this);
    d_.nColorGridCounter_Fail = n;
}

}  // namespace zx::grid
