// The grid's lock, its notices to the window, its size and its node data. The limits, the areas
// and the frame verdict are in ColorGridLimits.cpp, ColorGridAreas.cpp and ColorGridVerdict.cpp.
#include "grid/ColorGrid.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "grid/GridLayout.h"
#include "grid/ScreenCheck.h"

namespace zx::grid {

// ---- locking and notices ---------------------------------------------------------------

CColorGrid::Guard::Guard(const CColorGrid& grid) : grid_(&grid) { grid.Acquire(); }

// A moved-from Guard has a null grid_, so only the last owner releases the lock, exactly once.
CColorGrid::Guard::~Guard() {
    if (grid_) grid_->Release();
}

void CColorGrid::Acquire() const {
    mutex_.lock();
    // depth_ changes only while the mutex is held. Because the mutex is recursive, a nested call
    // on the same thread just raises the count.
    ++depth_;
}

void CColorGrid::Release() const {
    // Inner releases, and outermost releases with nothing queued, just unlock. Notices go out only
    // when depth_ drops to 0.
    if (--depth_ > 0 || pending_.empty()) {
        mutex_.unlock();
        return;
    }
    // Outermost release with notices: deliver them without holding the lock.
    NoticeList notices(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    GridListener* listener = listener_;
    mutex_.unlock();
    // A listener removed since the notices were queued means they are dropped.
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
    // With no listener set nothing is queued. Notices raised before SetListener are lost, not
    // delivered later.
    if (!listener_) return;
    pending_.push_back(Notice{message, lParam, std::move(word)});
}

const GridData& CColorGrid::Data(const Guard& guard) const {
    // The check that the guard belongs to this grid runs only in builds with asserts.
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
    // Negative sizes are clamped to 0, which gives an empty grid.
    yCount = std::max(yCount, 0);
    xCount = std::max(xCount, 0);
    NodeMatrix nodes(boost::extents[yCount][xCount]);
    // Only adjacentPercent survives a resize, and only in the overlap. Going from 4×5 to 3×6 keeps
    // rows 0–2 and columns 0–4; column 5 starts from a default node.
    const int keepY = std::min(yCount, d_.YCount());
    const int keepX = std::min(xCount, d_.XCount());
    for (int y = 0; y < yCount; ++y)
        for (int x = 0; x < xCount; ++x) {
            // The new matrix is indexed flat in row-major order: y × xCount + x.
            GridNode& n = nodes.data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(xCount) +
                                       static_cast<std::size_t>(x)];
            n = GridNode{};
            n.status = NS_TOUCH;
            if (y < keepY && x < keepX) n.adjacentPercent = d_.Node(y, x).adjacentPercent;
        }
    // Resized first because assignment between boost::multi_arrays needs equal extents.
    d_.nodes.resize(boost::extents[yCount][xCount]);
    d_.nodes = nodes;
    d_.sampleUpper.resize(boost::extents[yCount][xCount]);
    d_.sampleLower.resize(boost::extents[yCount][xCount]);
    std::fill_n(d_.sampleUpper.data(), d_.sampleUpper.num_elements(), 0);
    std::fill_n(d_.sampleLower.data(), d_.sampleLower.num_elements(), 0);
    // Each new axis entry starts out pointing at its own line: entry i gets line i.
    auto identity = [](int count) {
        std::vector<AxisEntry> axis(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) axis[static_cast<std::size_t>(i)].line = i;
        return axis;
    };
    d_.yAxis = identity(yCount);
    d_.xAxis = identity(xCount);
    // Layout and recolour run under the same lock as the resize, so no reader sees the new size
    // with the old layout or colours.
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
    // New values drop the panel and key failure flags.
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
    // The flat copy relies on the result having the grid's extents in the same row-major order.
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
    // Both corners must lie inside the grid; otherwise, or for an unknown op, nothing changes.
    if (d_.Empty() || !d_.Inside(y1, x1) || !d_.Inside(y2, x2)) return;
    if (op != OP_ASSIGN && op != OP_SET && op != OP_CLEAR) return;
    // The corners may come in any order: (3,1) and (1,4) cover rows 1–3 and columns 1–4.
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            std::uint32_t& s = d_.Node(y, x).status;
            // A node with any skipMask bit set keeps its status.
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
    // On an empty grid the corner is (−1,−1), so the call changes nothing.
    ApplyStatusLocked(0, 0, d_.YCount() - 1, d_.XCount() - 1, bits, 0, op);
}

void CColorGrid::ApplyStatusAt(std::uint32_t bits, int y, int x, std::uint32_t op) {
    Guard g(*this);
    ApplyStatusLocked(y, x, y, x, bits, 0, op);
}

}  // namespace zx::grid
