/*
 * Draws a node matrix as square cells, with X lines as rows and Y lines as columns, plus a colour
 * legend beneath it. Layout works out the cell size and origin from the widget's current size on
 * every call, and CellRect, NodeAt and paintEvent all share that one computation, so drawing and
 * hit-testing stay in step after a resize. Mouse moves map a point to a node, ask the map's
 * describe function for a hover text, and pass that text through Hover, which emits hovered only
 * when the text changes.
 */
#include "app/yield/NodeMapWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace zx {

namespace {

constexpr int kAxisRoom = 30;     // px left of and above the matrix for the line numbers
constexpr int kLegendHeight = 44;  // px below the matrix: the colour bar and its texts
constexpr int kLegendBar = 14;
constexpr int kLegendSteps = 64;
constexpr int kLabelEvery = 4;  // a line number on every fourth line
const QColor kCellBorder(200, 200, 200);

}  // namespace

// Mouse tracking delivers mouseMoveEvent without a pressed button; the opaque flag holds because
// paintEvent fills the whole rect first.
NodeMapWidget::NodeMapWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Clearing the hover keeps a text from the previous map from outliving it.
void NodeMapWidget::SetMap(Map map) {
    map_ = std::move(map);
    Hover(QString());
    update();
}

// The largest square cell that fits both ways. For example, at 560×480 with 20 X and 30 Y lines,
// roomX = 526 and roomY = 402, so cell = min(17, 20) = 17. The matrix is then 510 px wide,
// starting at left = 30 + 8 = 38, and the legend bar is min(510, 320) = 320 px wide. A cell of 0
// means there are no nodes to draw.
NodeMapWidget::Geometry NodeMapWidget::Layout() const {
    Geometry g;
    if (map_.xCount <= 0 || map_.yCount <= 0) return g;
    const int roomX = width() - kAxisRoom - 4;
    const int roomY = height() - kAxisRoom - kLegendHeight - 4;
    g.cell = std::max(1, std::min(roomX / map_.yCount, roomY / map_.xCount));
    const int matrixWidth = g.cell * map_.yCount;
    const int left = kAxisRoom + std::max(0, (roomX - matrixWidth) / 2);
    g.origin = QPoint(left, kAxisRoom);
    g.legend = QRect(left, kAxisRoom + g.cell * map_.xCount + 10, std::min(matrixWidth, 320), kLegendBar);
    return g;
}

QRect NodeMapWidget::CellRect(int x, int y) const {
    const Geometry g = Layout();
    // Node x picks the row and node y the column, the swap NodeAt undoes.
    if (g.cell == 0 || x < 0 || y < 0 || x >= map_.xCount || y >= map_.yCount) return {};
    return {g.origin.x() + y * g.cell, g.origin.y() + x * g.cell, g.cell, g.cell};
}

QColor NodeMapWidget::CellColour(int x, int y) const {
    if (x < 0 || y < 0 || x >= map_.xCount || y >= map_.yCount || !map_.colour) return {};
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(map_.xCount) + static_cast<std::size_t>(x);
    // A values vector shorter than the matrix, or a map without a colour function, gives an
    // invalid QColor.
    return at < map_.values.size() ? map_.colour(map_.values[at]) : QColor();
}

std::optional<QPoint> NodeMapWidget::NodeAt(QPoint at) const {
    const Geometry g = Layout();
    if (g.cell == 0) return std::nullopt;
    const QPoint inside = at - g.origin;
    // Integer division truncates toward zero, so without this check a point just above or left of
    // the matrix would map to row or column 0.
    if (inside.x() < 0 || inside.y() < 0) return std::nullopt;
    const int y = inside.x() / g.cell;
    const int x = inside.y() / g.cell;
    if (x >= map_.xCount || y >= map_.yCount) return std::nullopt;
    return QPoint(x, y);
}

void NodeMapWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const Geometry g = Layout();
    if (g.cell == 0) {
        p.setPen(palette().windowText().color());
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, map_.empty);
        return;
    }
    p.setPen(palette().windowText().color());
    // Only every fourth line is numbered, starting at 0, so small cells do not get overlapping
    // labels.
    for (int y = 0; y < map_.yCount; y += kLabelEvery)
        p.drawText(QRect(g.origin.x() + y * g.cell, 0, kAxisRoom + g.cell, kAxisRoom - 2),
                   Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Y%1").arg(y));
    for (int x = 0; x < map_.xCount; x += kLabelEvery)
        p.drawText(QRect(0, g.origin.y() + x * g.cell, kAxisRoom - 3, std::max(g.cell, fontMetrics().height())),
                   Qt::AlignRight | Qt::AlignTop, QStringLiteral("X%1").arg(x));

    // Borders only where they leave room for the colour.
    p.setPen(g.cell >= 5 ? QPen(kCellBorder, 0) : Qt::NoPen);
    for (int y = 0; y < map_.yCount; ++y)
        for (int x = 0; x < map_.xCount; ++x) {
            p.setBrush(CellColour(x, y));
            p.drawRect(CellRect(x, y));
        }

    if (!map_.colour) return;
    const QRect bar = g.legend;
    for (int i = 0; i < kLegendSteps; ++i) {
        // Each step is coloured at its midpoint, and the edges are computed as width × i / steps,
        // so the steps cover the bar without gaps: a 320 px bar gives 64 steps of 5 px.
        const double share = (i + 0.5) / kLegendSteps;
        const int left = bar.left() + bar.width() * i / kLegendSteps;
        const int right = bar.left() + bar.width() * (i + 1) / kLegendSteps;
        p.fillRect(QRect(left, bar.top(), right - left, bar.height()),
                   map_.colour(map_.legendLow + share * (map_.legendHigh - map_.legendLow)));
    }
    p.setPen(kCellBorder);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    p.setPen(palette().windowText().color());
    // The low text gets at least 200 px even under a narrow bar; the high text is right-aligned
    // within the bar's own width.
    const QRect texts(bar.left(), bar.bottom() + 2, std::max(bar.width(), 200), kLegendHeight - kLegendBar - 10);
    p.drawText(texts, Qt::AlignLeft | Qt::AlignTop, map_.legendLowText);
    p.drawText(QRect(bar.left(), texts.top(), bar.width(), texts.height()), Qt::AlignRight | Qt::AlignTop,
               map_.legendHighText);
}

void NodeMapWidget::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<QPoint> node = NodeAt(event->position().toPoint());
    if (!node || !map_.describe) {
        Hover(QString());
        QToolTip::hideText();
        return;
    }
    const std::size_t at = static_cast<std::size_t>(node->y()) * static_cast<std::size_t>(map_.xCount) +
                           static_cast<std::size_t>(node->x());
    // A node beyond the stored values is described with 0.0.
    Hover(map_.describe(node->x(), node->y(), at < map_.values.size() ? map_.values[at] : 0.0));
    // Passing the cell rect lets the tooltip go away once the mouse leaves that cell.
    QToolTip::showText(event->globalPosition().toPoint(), hoverText_, this, CellRect(node->x(), node->y()));
}

void NodeMapWidget::leaveEvent(QEvent* event) {
    Hover(QString());
    QWidget::leaveEvent(event);
}

void NodeMapWidget::Hover(const QString& text) {
    if (text == hoverText_) return;
    hoverText_ = text;
    emit hovered(text);
}

}  // namespace zx
