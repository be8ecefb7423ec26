/*
 * Finds the shown node under a point and builds its tooltip text from its line numbers, its
 * reading and the figures of the test modes that are on.
 */
#include "app/gridview/NodeTip.h"

#include "grid/StatusLabel.h"

namespace zx {

using namespace grid;

std::optional<NodeIndex> NodeTip::NodeAt(const GridData& data, QPoint at) {
    if (data.nodesHidden) return std::nullopt;
    std::optional<NodeIndex> found;
    data.ForEachShownNode([&](int y, int x) {
        const GridRect& c = data.Node(y, x).cell;
        // The bounds are half-open, so a point on an edge shared by two cells belongs to only one
        // of them; !found keeps the first match.
        if (!found && at.x() >= c.left && at.x() < c.right && at.y() >= c.top && at.y() < c.bottom)
            found = NodeIndex{y, x};
    });
    return found;
}

QString NodeTip::Text(const GridData& data, NodeIndex n) {
    // A node outside the grid gives an empty text.
    if (!data.Inside(n.y, n.x)) return {};
    const GridNode& node = data.Node(n.y, n.x);
    QString text = QString::asprintf("X=%d Y=%d    %d", GridData::LineAt(data.xAxis, n.x) + data.numberingBase,
                                     GridData::LineAt(data.yAxis, n.y) + data.numberingBase, node.value);
    if (data.testMode & TM_SAMPLE)
        text += QString::fromUtf8("\n上限 %1  下限 %2").arg(data.sampleUpper[n.y][n.x]).arg(data.sampleLower[n.y][n.x]);
    if (data.testMode & TM_ADJACENT)
        text += QString::fromUtf8("\n相邻 ") + QString::asprintf("%.0f%%", node.adjacentPercent / 100.0);
    const std::string status = StatusLabel(node.status);
    // The status line is added only when the label is not empty.
    if (!status.empty()) text += QStringLiteral("\n") + QString::fromStdString(status);
    return text;
}

}  // namespace zx
