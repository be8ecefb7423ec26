/*
 * Computes every header and node rectangle from the client rectangle. The margins and one cell
 * size come from the visible counts. Each rectangle sits at the position set by the number of
 * visible entries before it.
 */
#include "grid/GridLayout.h"

namespace zx::grid {

namespace {

// An empty axis also gives 0, which makes LayOutGrid zero every rectangle.
int VisibleCount(const std::vector<AxisEntry>& axis) {
    int n = 0;
    for (const AxisEntry& e : axis) n += e.visible ? 1 : 0;
    return n;
}

}  // namespace

void LayOutGrid(GridData& data, const GridRect& client) {
    data.client = client;
    const int nY = VisibleCount(data.yAxis);
    const int nX = VisibleCount(data.xAxis);
    // Returns before the divisions by nY and nX below; the client rectangle is still stored.
    if (nY == 0 || nX == 0) {
        for (AxisEntry& e : data.yAxis) e.header = GridRect{};
        for (AxisEntry& e : data.xAxis) e.header = GridRect{};
        GridNode* nodes = data.nodes.data();
        for (std::size_t i = 0; i < data.nodes.num_elements(); ++i) nodes[i].cell = GridRect{};
        return;
    }

    const double L = client.left;
    const double T = client.top;
    const double R = client.right;
    const double B = client.bottom;
    const double W = R - L;
    const double H = B - T;
    // The margins count from the client's own edges: a client that does not start at the
    // window's corner (room kept beside it) moves the whole grid.
    const double leftMargin = L + TruncToInt(W / (nY + 1));
    const double topMargin = T + TruncToInt(H / (nX + 1));
    // Example: client {0, 0, 500, 300} with 4 visible Y and 2 visible X entries gives leftMargin
    // 100, topMargin 100, cw 100 and ch 100.
    const double cw = (R - leftMargin) / nY;
    const double ch = (B - topMargin) / nX;

    // k of every entry: the number of visible entries before it.
    int k = 0;
    for (AxisEntry& e : data.yAxis) {
        const double left = leftMargin + k * cw;
        // With that example the entry with k = 1 gets the header {200, 1, 298, 98}.
        e.header = GridRect{TruncToInt(left), TruncToInt(T + 1), TruncToInt(left + cw - 2), TruncToInt(T + ch - 2)};
        k += e.visible ? 1 : 0;
    }
    k = 0;
    for (AxisEntry& e : data.xAxis) {
        const double top = topMargin + k * ch;
        e.header = GridRect{TruncToInt(L + 2), TruncToInt(top), TruncToInt(L + W / (nY + 1) - 2), TruncToInt(top + ch)};
        k += e.visible ? 1 : 0;
    }

    int ky = 0;
    for (int y = 0; y < data.YCount(); ++y) {
        int kx = 0;
        for (int x = 0; x < data.XCount(); ++x) {
            const int left = TruncToInt(leftMargin + ky * cw);
            const int top = TruncToInt(topMargin + kx * ch);
            // Cells are one pixel wider and taller than the pitch, so neighbouring cells share an
            // edge pixel; in the example node (1, 0) gets {200, 100, 301, 201}.
            data.Node(y, x).cell = GridRect{left, top, TruncToInt(left + cw + 1), TruncToInt(top + ch + 1)};
            // An x past the end of xAxis counts as invisible, so the nodes after it keep the same
            // top.
            if (x < static_cast<int>(data.xAxis.size()) && data.xAxis[static_cast<std::size_t>(x)].visible) ++kx;
        }
        if (y < static_cast<int>(data.yAxis.size()) && data.yAxis[static_cast<std::size_t>(y)].visible) ++ky;
    }
}

}  // namespace zx::grid
