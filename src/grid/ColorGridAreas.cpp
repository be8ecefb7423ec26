// The grid's header axes, its groups (touch area and key area) and the mouse on it.
#include "grid/ColorGrid.h"

#include "grid/GridInteraction.h"

namespace zx::grid {

// ---- axes and groups ----------------------------------------------------------------------

namespace {

// Copies the positions into a plain std::vector in the same order, so callers never see the
// small_vector type used inside.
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

// Both bounds are inclusive, and lo > hi gives an empty result. Only visible entries are listed.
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

// Drops both groups and resets every node's colour group to 0, so no node keeps a group number
// whose rectangle no longer exists.
void CColorGrid::ClearGroups() {
    Guard g(*this);
    d_.groups.clear();
    GridNode* nodes = d_.nodes.data();
    for (std::size_t i = 0; i < d_.nodes.num_elements(); ++i) nodes[i].group = 0;
}

void CColorGrid::AddGroup(int xOrigin, int yOrigin, int xSize, int ySize, int index) {
    Guard g(*this);
    // Groups can only be appended in order: index 0 only when there are none, and index 1 only
    // when exactly one exists. Any other index, or a repeat of an index already taken, is silently
    // ignored, so this call never makes a third group.
    const bool accepted = (index == 0 && d_.groups.empty()) || (index == 1 && d_.groups.size() == 1);
    if (!accepted) return;
    GridGroup group;
    group.yFirst = yOrigin;
    group.xFirst = xOrigin;
    // The last line is origin + size − 1, summed in 64 bits and then wrapped to int. For example,
    // yOrigin 3 and ySize 4 give yLast 6. A size of 0 gives a last line one before the origin.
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
    // Undoes AddGroup: size = last − first + 1, so first 3 and last 6 give 4. Corners are not
    // reordered here, so a rectangle dragged up or left reports a size of zero or less (first 6,
    // last 3 gives −2).
    xSize = Wrap(static_cast<std::int64_t>(group.xLast) - group.xFirst + 1);
    ySize = Wrap(static_cast<std::int64_t>(group.yLast) - group.yFirst + 1);
    return true;
}

void CColorGrid::SetGroupThresholds(std::int32_t upper, std::int32_t lower, int index) {
    Guard g(*this);
    if (!d_.HasGroup(index)) return;
    GridGroup& group = d_.groups[static_cast<std::size_t>(index)];
    // Only an enabled group takes new thresholds. A disabled group, such as one being drawn or
    // edited, keeps its old values and the call does nothing.
    if (!group.enabled) return;
    group.upper = upper;
    group.lower = lower;
}

void CColorGrid::ApplyGroup(int index, bool enabled) {
    Guard g(*this);
    if (!d_.HasGroup(index)) return;
    // Tags every node in the group's rectangle with the index as its colour group and recolours.
    // The new enabled flag is stored only after that recolour has run.
    d_.ForEachNodeInGroup(index, [&](int y, int x) { d_.Node(y, x).group = static_cast<std::uint8_t>(index); });
    RecolourLocked();
    d_.groups[static_cast<std::size_t>(index)].enabled = enabled;
}

int CColorGrid::GroupCount() const {
    Guard g(*this);
    return static_cast<int>(d_.groups.size());
}

// Returns a copy of the group, or nullopt for an index outside the group list.
std::optional<GridGroup> CColorGrid::GetGroup(int index) const {
    Guard g(*this);
    if (!d_.HasGroup(index)) return std::nullopt;
    return d_.groups[static_cast<std::size_t>(index)];
}

// ---- mouse -----------------------------------------------------------------------------------

void CColorGrid::OnLeftDown(std::uint32_t flags, int px, int py) {
    // Each mouse handler builds a fresh GridInteraction over d_ while holding the lock. Everything
    // carried between events therefore lives in d_.mouse and d_.groups, not in the interaction
    // object.
    Guard g(*this);
    GridInteraction(d_).LeftDown(flags, px, py);
}

void CColorGrid::OnMouseMove(std::uint32_t flags, int px, int py) {
    Guard g(*this);
    GridInteraction(d_).Move(flags, px, py);
}

GridMessage CColorGrid::OnLeftUp(std::uint32_t flags, int px, int py) {
    Guard g(*this);
    // The returned message is handed back for the caller to dispatch.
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

// Leaves mark mode directly on the mouse state and hides the selection, without going through
// GridInteraction.
void CColorGrid::EndMarkRegion() {
    Guard g(*this);
    d_.mouse.markMode = false;
    d_.mouse.selecting = false;
    d_.mouse.selectionShown = false;
}

bool CColorGrid::GetSelection(NodeIndex& start, NodeIndex& end) const {
    Guard g(*this);
    // Returns false and leaves start and end untouched when the grid has no nodes or no selection
    // is shown.
    if (d_.Empty() || !d_.mouse.selectionShown) return false;
    start = d_.mouse.selectionStart;
    end = d_.mouse.selectionEnd;
    return true;
}

MouseState CColorGrid::GetMouseState() const {
    Guard g(*this);
    return d_.mouse;
}

}  // namespace zx::grid
