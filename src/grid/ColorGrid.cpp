#include "grid/ColorGrid.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "grid/AreaStatistics.h"
#include "grid/GridInteraction.h"
#include "grid/GridLayout.h"
#include "grid/NodeTests.h"
#include "grid/RecordTexts.h"
#include "grid/Recolour.h"
#include "grid/ScreenCheck.h"

namespace zx::grid {

// ---- locking and notices ---------------------------------------------------------------

CColorGrid::Guard::Guard(const CColorGrid& grid) : grid_(&grid) { grid.Acquire(); }

CColorGrid::Guard::~Guard() {
    if (grid_) grid_->Release();
}

void CColorGrid::Acquire() const {
    mutex_.lock();
    ++depth_;
}

void CColorGrid::Release() const {
    if (--depth_ > 0 || pending_.empty()) {
        mutex_.unlock();
        return;
    }
    // Outermost release with notices: deliver them without holding the lock.
    NoticeList notices(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    GridListener* listener = listener_;
    mutex_.unlock();
    if (!listener) return;
    for (const Notice& n : notices) {
        switch (n.message) {
            case WM_GRID_LIMIT_SHOW:
                listener->OnLimitShow(n.lParam);
                break;
            case WM_GRID_LIMIT_SHOW2:
                listener->OnLimitShow2(n.lParam);
                break;
            case WM_GRID_VERDICT:
                listener->OnVerdictChanged(n.word);
                break;
            default:
                break;
        }
    }
}

void CColorGrid::Queue(std::uint32_t message, int lParam, std::string word) const {
    if (!listener_) return;
    pending_.push_back(Notice{message, lParam, std::move(word)});
}

const GridData& CColorGrid::Data(const Guard& guard) const {
    assert(guard.grid_ == this);
    (void)guard;
    return d_;
}

void CColorGrid::SetListener(GridListener* listener) {
    Guard g(*this);
    listener_ = listener;
}

CColorGrid::CColorGrid() {
    d_.banner = TextLine{false, "", COLOUR_RED};
    for (TextLine& line : d_.statisticLines) HideStatisticLine(line);
}

CColorGrid::~CColorGrid() = default;

// ---- size and node data ------------------------------------------------------------------

void CColorGrid::SetSize(int yCount, int xCount) {
    Guard g(*this);
    yCount = std::max(yCount, 0);
    xCount = std::max(xCount, 0);
    NodeMatrix nodes(boost::extents[yCount][xCount]);
    const int keepY = std::min(yCount, d_.YCount());
    const int keepX = std::min(xCount, d_.XCount());
    for (int y = 0; y < yCount; ++y)
        for (int x = 0; x < xCount; ++x) {
            GridNode& n = nodes.data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(xCount) +
                                       static_cast<std::size_t>(x)];
            n = GridNode{};
            n.status = NS_TOUCH;
            if (y < keepY && x < keepX) n.adjacentPercent = d_.Node(y, x).adjacentPercent;
        }
    d_.nodes.resize(boost::extents[yCount][xCount]);
    d_.nodes = nodes;
    d_.sampleUpper.resize(boost::extents[yCount][xCount]);
    d_.sampleLower.resize(boost::extents[yCount][xCount]);
    std::fill_n(d_.sampleUpper.data(), d_.sampleUpper.num_elements(), 0);
    std::fill_n(d_.sampleLower.data(), d_.sampleLower.num_elements(), 0);
    auto identity = [](int count) {
        std::vector<AxisEntry> axis(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) axis[static_cast<std::size_t>(i)].line = i;
        return axis;
    };
    d_.yAxis = identity(yCount);
    d_.xAxis = identity(xCount);
    LayOutGrid(d_, d_.client);
    RecolourLocked();
}

int CColorGrid::YCount() const {
    Guard g(*this);
    return d_.YCount();
}

int CColorGrid::XCount() const {
    Guard g(*this);
    return d_.XCount();
}

void CColorGrid::SetAllValues(std::int32_t v) {
    Guard g(*this);
    if (d_.Empty()) return;
    d_.resultFlags &= ~(RF_PANEL_FAIL | RF_KEY_FAIL);
    GridNode* nodes = d_.nodes.data();
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) nodes[i].value = nodes[i].raw = v;
    RecolourLocked();
}

void CColorGrid::SetAllOffsets(std::int32_t v) {
    Guard g(*this);
    if (d_.Empty()) return;
    d_.resultFlags &= ~(RF_PANEL_FAIL | RF_KEY_FAIL);
    GridNode* nodes = d_.nodes.data();
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) nodes[i].offset = v;
    RecolourLocked();
}

IntMatrix CColorGrid::GetRawMatrix() const {
    Guard g(*this);
    IntMatrix m = MakeIntMatrix(d_.YCount(), d_.XCount());
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) m.data()[i] = d_.nodes.data()[i].raw;
    return m;
}

StatusMatrix CColorGrid::GetStatusMatrix() const {
    Guard g(*this);
    StatusMatrix m(boost::extents[d_.YCount()][d_.XCount()]);
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) m.data()[i] = d_.nodes.data()[i].status;
    return m;
}

std::uint32_t CColorGrid::GetStatus(int y, int x) const {
    Guard g(*this);
    return d_.Inside(y, x) ? d_.Node(y, x).status : 0;
}

GridNode CColorGrid::GetNode(int y, int x) const {
    Guard g(*this);
    return d_.Inside(y, x) ? d_.Node(y, x) : GridNode{};
}

void CColorGrid::ApplyStatusLocked(int y1, int x1, int y2, int x2, std::uint32_t bits, std::uint32_t skipMask,
                                   std::uint32_t op) {
    if (d_.Empty() || !d_.Inside(y1, x1) || !d_.Inside(y2, x2)) return;
    if (op != OP_ASSIGN && op != OP_SET && op != OP_CLEAR) return;
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            std::uint32_t& s = d_.Node(y, x).status;
            if (s & skipMask) continue;
            if (op == OP_ASSIGN)
                s = bits;
            else if (op == OP_SET)
                s |= bits;
            else
                s &= ~bits;
        }
}

void CColorGrid::ApplyStatus(int y1, int x1, int y2, int x2, std::uint32_t bits, std::uint32_t skipMask,
                             std::uint32_t op) {
    Guard g(*this);
    ApplyStatusLocked(y1, x1, y2, x2, bits, skipMask, op);
}

void CColorGrid::ApplyStatusAll(std::uint32_t bits, std::uint32_t op) {
    Guard g(*this);
    ApplyStatusLocked(0, 0, d_.YCount() - 1, d_.XCount() - 1, bits, 0, op);
}

void CColorGrid::ApplyStatusAt(std::uint32_t bits, int y, int x, std::uint32_t op) {
    Guard g(*this);
    ApplyStatusLocked(y, x, y, x, bits, 0, op);
}

// ---- adjacent-node limits ----------------------------------------------------------------

void CColorGrid::SetAllAdjacentPercent(double p) {
    Guard g(*this);
    GridNode* nodes = d_.nodes.data();
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) nodes[i].adjacentPercent = p;
    RecolourLocked();
}

void CColorGrid::SetAdjacentPercent(int y, int x, double p) {
    Guard g(*this);
    if (d_.Inside(y, x)) d_.Node(y, x).adjacentPercent = p;
}

std::int32_t CColorGrid::GetAdjacentPercent(int y, int x) const {
    Guard g(*this);
    return d_.Inside(y, x) ? TruncToInt(d_.Node(y, x).adjacentPercent) : 0;
}

void CColorGrid::SetAdjacentPercentRegion(int y1, int x1, int y2, int x2, double p, std::uint32_t skipMask) {
    Guard g(*this);
    if (!d_.Inside(y1, x1) || !d_.Inside(y2, x2)) return;
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            GridNode& n = d_.Node(y, x);
            if (!(n.status & skipMask)) n.adjacentPercent = p;
        }
}

void CColorGrid::LoadAdjacentPercent(const IntMatrix& matrix) {
    Guard g(*this);
    const int yEnd = std::min(d_.YCount(), Rows(matrix));
    const int xEnd = std::min(d_.XCount(), Cols(matrix));
    for (int y = 0; y < yEnd; ++y)
        for (int x = 0; x < xEnd; ++x) d_.Node(y, x).adjacentPercent = matrix[y][x];
}

IntMatrix CColorGrid::GetAdjacentPercentMatrix() const {
    Guard g(*this);
    IntMatrix m = MakeIntMatrix(d_.YCount(), d_.XCount());
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i)
        m.data()[i] = TruncToInt(d_.nodes.data()[i].adjacentPercent);
    return m;
}

// ---- sample limits -------------------------------------------------------------------------

namespace {

bool SameExtents(const IntMatrix& m, const GridData& d) { return Rows(m) == d.YCount() && Cols(m) == d.XCount(); }

}  // namespace

void CColorGrid::SetSampleUpper(const IntMatrix& matrix) {
    Guard g(*this);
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

void CColorGrid::CaptureSample(IntMatrix& raw, std::array<std::int32_t, 9>& row) const {
    Guard g(*this);
    AssignMatrix(raw, GetRawMatrix());
    const AreaStats panel = ComputeAreaStats(d_, 0);
    AreaStats key;  // −1 each
    if (d_.groups.size() == 2) key = ComputeAreaStats(d_, 1);
    row = {1, panel.max, panel.min, panel.avg, panel.spread, key.max, key.min, key.avg, key.spread};
}

// ---- thresholds and settings --------------------------------------------------------------

void CColorGrid::SetPanelThresholds(std::int32_t lower, std::int32_t upper) {
    Guard g(*this);
    d_.panelLower = lower;
    d_.panelUpper = upper;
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
    d_.screenLimits.ViewMode = v;
}

void CColorGrid::SetScreenThresholdEnable(std::int32_t v) {
    Guard g(*this);
    d_.screenLimits.ScreenThresholdEnable = v;
}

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
    d_.resultFlags = (d_.resultFlags & ~clearBits) | setBits;
}
void CColorGrid::ChangeCheckMask(std::uint32_t setBits, std::uint32_t clearBits) {
    Guard g(*this);
    d_.checkMask = (d_.checkMask & ~clearBits) | setBits;
}
std::int32_t CColorGrid::GetPassCounter() const {
    Guard g(*this);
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

// ---- axes and groups ----------------------------------------------------------------------

namespace {

std::vector<int> ToVector(const PositionList& list) { return std::vector<int>(list.begin(), list.end()); }

// 32-bit two's-complement wrap of a 64-bit result (int arithmetic without UB).
int Wrap(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }

}  // namespace

std::vector<int> CColorGrid::FindYEntries(int line) const {
    Guard g(*this);
    PositionList out;
    GridData::FindEntries(d_.yAxis, line, out);
    return ToVector(out);
}

std::vector<int> CColorGrid::FindXEntries(int line) const {
    Guard g(*this);
    PositionList out;
    GridData::FindEntries(d_.xAxis, line, out);
    return ToVector(out);
}

std::vector<int> CColorGrid::YEntriesInRange(int lo, int hi) const {
    Guard g(*this);
    PositionList out;
    GridData::EntriesInRange(d_.yAxis, lo, hi, out);
    return ToVector(out);
}

std::vector<int> CColorGrid::XEntriesInRange(int lo, int hi) const {
    Guard g(*this);
    PositionList out;
    GridData::EntriesInRange(d_.xAxis, lo, hi, out);
    return ToVector(out);
}

void CColorGrid::ClearGroups() {
    Guard g(*this);
    d_.groups.clear();
    GridNode* nodes = d_.nodes.data();
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) nodes[i].group = 0;
}

void CColorGrid::AddGroup(int xOrigin, int yOrigin, int xSize, int ySize, int index) {
    Guard g(*this);
    const bool accepted = (index == 0 && d_.groups.empty()) || (index == 1 && d_.groups.size() == 1);
    if (!accepted) return;
    GridGroup group;
    group.yFirst = yOrigin;
    group.xFirst = xOrigin;
    group.yLast = Wrap(static_cast<std::int64_t>(yOrigin) + ySize - 1);
    group.xLast = Wrap(static_cast<std::int64_t>(xOrigin) + xSize - 1);
    d_.groups.push_back(group);
}

bool CColorGrid::GetGroupRect(int index, int& xOrigin, int& yOrigin, int& xSize, int& ySize) const {
    Guard g(*this);
    if (!d_.HasGroup(index)) return false;
    const GridGroup& group = d_.groups[static_cast<std::size_t>(index)];
    xOrigin = group.xFirst;
    yOrigin = group.yFirst;
    xSize = Wrap(static_cast<std::int64_t>(group.xLast) - group.xFirst + 1);
    ySize = Wrap(static_cast<std::int64_t>(group.yLast) - group.yFirst + 1);
    return true;
}

void CColorGrid::SetGroupThresholds(std::int32_t upper, std::int32_t lower, int index) {
    Guard g(*this);
    if (!d_.HasGroup(index)) return;
    GridGroup& group = d_.groups[static_cast<std::size_t>(index)];
    if (!group.enabled) return;
    group.upper = upper;
    group.lower = lower;
}

void CColorGrid::ApplyGroup(int index, bool enabled) {
    Guard g(*this);
    if (!d_.HasGroup(index)) return;
    d_.ForEachNodeInGroup(index, [&](int y, int x) { d_.Node(y, x).group = static_cast<std::uint8_t>(index); });
    RecolourLocked();
    d_.groups[static_cast<std::size_t>(index)].enabled = enabled;
}

int CColorGrid::GroupCount() const {
    Guard g(*this);
    return static_cast<int>(d_.groups.size());
}

std::optional<GridGroup> CColorGrid::GetGroup(int index) const {
    Guard g(*this);
    if (!d_.HasGroup(index)) return std::nullopt;
    return d_.groups[static_cast<std::size_t>(index)];
}

// ---- mouse -----------------------------------------------------------------------------------

void CColorGrid::OnLeftDown(std::uint32_t flags, int px, int py) {
    Guard g(*this);
    GridInteraction(d_).LeftDown(flags, px, py);
}

void CColorGrid::OnMouseMove(std::uint32_t flags, int px, int py) {
    Guard g(*this);
    GridInteraction(d_).Move(flags, px, py);
}

GridMessage CColorGrid::OnLeftUp(std::uint32_t flags, int px, int py) {
    Guard g(*this);
    return GridInteraction(d_).LeftUp(flags, px, py);
}

GridMessage CColorGrid::OnLeftDoubleClick(std::uint32_t flags, int px, int py) {
    Guard g(*this);
    return GridInteraction(d_).LeftDoubleClick(flags, px, py);
}

void CColorGrid::OnRightDown() {
    Guard g(*this);
    GridInteraction(d_).RightDown();
}

GridMessage CColorGrid::OnRightUp(std::uint32_t flags, int px, int py) {
    Guard g(*this);
    return GridInteraction(d_).RightUp(flags, px, py);
}

void CColorGrid::BeginNewGroup(bool flag) {
    Guard g(*this);
    GridInteraction(d_).BeginNewGroup(flag);
}

void CColorGrid::BeginGroupEdit(int index) {
    Guard g(*this);
    GridInteraction(d_).BeginGroupEdit(index);
}

void CColorGrid::BeginMarkRegion() {
    Guard g(*this);
    GridInteraction(d_).BeginMarkRegion();
}

void CColorGrid::EndMarkRegion() {
    Guard g(*this);
    d_.mouse.markMode = false;
    d_.mouse.selecting = false;
    d_.mouse.selectionShown = false;
}

bool CColorGrid::GetSelection(NodeIndex& start, NodeIndex& end) const {
    Guard g(*this);
    if (d_.Empty() || !d_.mouse.selectionShown) return false;
    start = d_.mouse.selectionStart;
    end = d_.mouse.selectionEnd;
    return true;
}

MouseState CColorGrid::GetMouseState() const {
    Guard g(*this);
    return d_.mouse;
}

// ---- statistics -----------------------------------------------------------------------------

AreaStats CColorGrid::GetAreaStatistics(int group) const {
    Guard g(*this);
    return ComputeAreaStats(d_, group);
}

void CColorGrid::GetAreaStats(std::int32_t& max, std::int32_t& min, std::int32_t& avg, int group) const {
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
    if (Rows(frame) == 0) return;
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
        if (RunScreenCheck(limits, stats, d_.statisticLines, d_.statisticText)) d_.resultFlags |= RF_PANEL_FAIL;
        Queue(WM_GRID_LIMIT_SHOW, (limits.ViewMode >> 1) & 1);
        Queue(WM_GRID_LIMIT_SHOW2, (limits.ViewMode >> 2) & 1);
    }
    RecolourLocked();
}

void CColorGrid::RecolourLocked() { RecolourNodes(d_); }

void CColorGrid::Recolour() {
    Guard g(*this);
    RecolourLocked();
}

void CColorGrid::MarkShorts(int xLine, int yLine, int kind) {
    Guard g(*this);
    const std::uint32_t bits = kind == 1 ? NS_SHORT_V : kind == 2 ? NS_SHORT_G : kind == 3 ? NS_SHORT_S : 0;
    PositionList positions;
    if (xLine > 0) {
        GridData::FindEntries(d_.xAxis, xLine - 1, positions);
        if (positions.empty()) {
            d_.resultFlags |= RF_SHORT_UNSHOWN;
        } else {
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
    if (!d_.verdict.empty()) Queue(WM_GRID_VERDICT, 0, std::string());
    d_.verdict.clear();
    d_.previousVerdict.clear();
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
