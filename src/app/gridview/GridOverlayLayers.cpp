/*
 * Paints the layers over the cells: the hover readout with its cross, selection shading, group
 * outlines with names, the verdict banner, the statistics corner and the text lines. Boxes go
 * through GridCanvas::TranslucentBox. Outlines and the banner image go straight to the painter.
 * Labels are queued as canvas texts and are flushed above whatever was drawn before them.
 * Positions come from the cells and headers in GridData; the hovered node, button state and
 * selection come from GridPaintState.
 */
#include "app/gridview/GridOverlayLayers.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>
#include <array>

#include "app/gridview/GdiFont.h"
#include "app/gridview/QtColour.h"
#include "grid/StatusLabel.h"

namespace zx {

using namespace grid;

namespace {

const QString kNarrow = QStringLiteral("Arial Narrow");
const QString kArial = QStringLiteral("Arial");
constexpr Colour kGroupOuter = 0x000000;
constexpr Colour kGroupInner = 0xFF00FF;
constexpr QRgb kPassGreen = 0xFF007000;  // ARGB, opaque: 6.3:1 against white
constexpr QRgb kFailRed = 0xFFB00000;    // 7.4:1
const char* const kPlaceProduct = "请放置产品";
constexpr std::uint32_t kFailFlags = RF_PANEL_FAIL | RF_KEY_FAIL | RF_SHORT_MARKED | RF_SHORT_UNSHOWN;
constexpr int kReadoutMinWidth = 120;
constexpr int kReadoutMinHeight = 72;
constexpr int kGroupNameHeight = 16;

// Edges may coincide: a rectangle equal to the client counts as inside.
bool Contains(const GridRect& outer, const GridRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

GridRect GridOverlayLayers::CellOf(const GridNodeIndex& n) const {
    return d_.Inside(n.y, n.x) ? d_.Node(n.y, n.x).cell : GridRect{};
}

GridRect GridOverlayLayers::ReadoutBox(const GridRect& cell, const GridRect& client) {
    // At least 120 × 72, otherwise four cells wide and three high: a 40×30 cell gives 160 × 90.
    const int w = std::max(4 * cell.Width(), kReadoutMinWidth);
    const int h = std::max(3 * cell.Height(), kReadoutMinHeight);
    const int midX = (cell.left + cell.right) / 2;
    const int midY = (cell.top + cell.bottom) / 2;
    const std::array<GridRect, 6> places{{
        {cell.right + 4, midY - h / 2, cell.right + 4 + w, midY + h / 2},    // right
        {cell.left - 4 - w, midY - h / 2, cell.left - 4, midY + h / 2},      // left
        {midX - w / 2, cell.top - 4 - h, midX + w / 2, cell.top - 4},        // above
        {midX - w / 2, cell.bottom + 4, midX + w / 2, cell.bottom + 4 + h},  // below
        {cell.right + 4, cell.bottom + 4, cell.right + 4 + w, cell.bottom + 4 + h},  // below right
        {cell.left - 4 - w, cell.top - 4 - h, cell.left - 4, cell.top - 4},  // above left
    }};
    // Candidates are tried in the order listed; the first lying wholly in the client wins.
    for (const GridRect& r : places)
        if (Contains(client, r)) return r;
    GridRect r = places[0];
    // When none fits, the right-hand place is shifted back in: a box from x 794 to 914 in a client
    // ending at 800 moves 114 to the left. A box wider than the client gets both terms and stays
    // partly outside.
    const int dx = std::max(client.left - r.left, 0) - std::max(r.right - client.right, 0);
    const int dy = std::max(client.top - r.top, 0) - std::max(r.bottom - client.bottom, 0);
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void GridOverlayLayers::HoverReadout() {
    const GridNodeIndex& n = state_.hovered;
    // Drawn only on grids of more than 6 × 6 nodes, and only while the left button is down or an
    // operation runs.
    if (d_.YCount() <= 6 || d_.XCount() <= 6 || !d_.Inside(n.y, n.x)) return;
    if (!state_.leftButtonDown && !state_.operationInProgress) return;
    const GridNode& node = d_.Node(n.y, n.x);
    const GridRect& cell = node.cell;
    const GridRect box = ReadoutBox(cell, d_.client);
    const int w = box.Width();
    const int h = box.Height();

    // The red cross first: the box is laid over the part of the lines inside it.
    const int cx = (cell.left + cell.right) / 2;
    const int cy = (cell.top + cell.bottom) / 2;
    // Each line spans the cell and reaches the box's near side, whichever side the box took: with
    // the box on the right, it runs from cell.left to box.left.
    canvas_.Line(std::min(cell.left, box.right), cy, std::max(cell.right, box.left), cy, COLOUR_RED, 2);
    canvas_.Line(cx, std::min(cell.top, box.bottom), cx, std::max(cell.bottom, box.top), COLOUR_RED, 2);

    // Blended at opacity 200 and given a 3-pixel white outline. The value is centred at half the
    // box height, with the line numbers in the top third and the status label in the bottom third.
    canvas_.TranslucentBox(box, 200, QString(), 0, COLOUR_WHITE);
    canvas_.Outline(box, COLOUR_WHITE, 3);
    const GridRect top{box.left, box.top, box.right, box.top + h / 3};
    const GridRect bottom{box.left, box.bottom - h / 3, box.right, box.bottom};
    canvas_.Text(box, QString::number(node.value), canvas_.Font(kArial, h / 2, w / 8, GdiFont::kThin), 0,
                 Qt::AlignCenter);
    const QString lines = QString::asprintf("%c=%d %c=%d", 'X', d_.LineAt(d_.xAxis, n.x), 'Y',
                                            d_.LineAt(d_.yAxis, n.y));
    canvas_.Text(top, lines, canvas_.Font(kArial, h / 3, w / 14, GdiFont::kThin), 0, Qt::AlignCenter);
    canvas_.Text(bottom, QString::fromStdString(StatusLabel(node.status)),
                 canvas_.Font(kArial, h / 3, w / 15, GdiFont::kThin), 0, Qt::AlignCenter);
}

void GridOverlayLayers::Selection() {
    if (!state_.selection) return;
    const GridSelection& s = *state_.selection;
    // Both corners must lie in the grid; the cells between them, their row headers and their
    // column headers each get a box at opacity 128.
    if (!d_.Inside(s.start.y, s.start.x) || !d_.Inside(s.end.y, s.end.x)) return;
    canvas_.TranslucentBox(GridCanvas::Union(CellOf(s.start), CellOf(s.end)), 128, QString(), 0, COLOUR_WHITE);
    const auto header = [](const std::vector<AxisEntry>& axis, int i) {
        return i < static_cast<int>(axis.size()) ? axis[static_cast<std::size_t>(i)].header : GridRect{};
    };
    canvas_.TranslucentBox(GridCanvas::Union(header(d_.yAxis, s.start.y), header(d_.yAxis, s.end.y)), 128,
                           QString(), 0, COLOUR_WHITE);
    canvas_.TranslucentBox(GridCanvas::Union(header(d_.xAxis, s.start.x), header(d_.xAxis, s.end.x)), 128,
                           QString(), 0, COLOUR_WHITE);
}

void GridOverlayLayers::GroupOutlines() {
    // Painter() flushes once here; the outlines then bypass the canvas, so the names queued in the
    // loop are drawn later, above every outline.
    QPainter& p = canvas_.Painter();
    for (const GridGroup& g : d_.groups) {
        if (!g.enabled) continue;
        PositionList yFirst, xFirst, yLast, xLast;
        GridData::FindEntries(d_.yAxis, g.yFirst, yFirst);
        GridData::FindEntries(d_.xAxis, g.xFirst, xFirst);
        GridData::FindEntries(d_.yAxis, g.yLast, yLast);
        GridData::FindEntries(d_.xAxis, g.xLast, xLast);
        // A group is skipped when its first or last line is missing from either axis; otherwise
        // the first matching entry is used.
        if (yFirst.empty() || xFirst.empty() || yLast.empty() || xLast.empty()) continue;
        const GridRect a = d_.Node(yFirst.front(), xFirst.front()).cell;
        const GridRect b = d_.Node(yLast.front(), xLast.front()).cell;
        const GridRect r = GridCanvas::Inflate(GridCanvas::Union(a, b), -2, -2, -2, -2);
        const QRect q = GridCanvas::ToQRect(r);
        p.setBrush(Qt::NoBrush);
        // The 6-pixel pen is stroked first and the 2-pixel pen over it on the same path, leaving a
        // 2-pixel line bordered by 2 pixels of the outer colour on each side.
        p.setPen(QPen(ToQColor(kGroupOuter), 6));
        p.drawRoundedRect(q, 7.5, 7.5);
        p.setPen(QPen(ToQColor(kGroupInner), 2));
        p.drawRoundedRect(q, 7.5, 7.5);
        // The name is centred on the group, in a rectangle 15 pixels larger on each side than the
        // outline.
        const GridRect label = GridCanvas::Inflate(r, 15, 15, 15, 15);
        canvas_.Text(label, QString::fromStdString(g.name), canvas_.Font(kArial, kGroupNameHeight, 0, GdiFont::kNormal),
                     g.textColour, Qt::AlignCenter);
    }
}

// The word must be told from two metres whatever is under it: opaque, green for PASS and red for
// a failure (the status bar's colours), inside a white halo that keeps its contrast at least
// 4.5:1 over any cell colour. An empty fixture fails every node; there the word gives way to a
// neutral prompt to put a product down. The word is a few hundred pixels high; drawn from its
// outlines it would cost more than the rest of the picture, so it is drawn once per word, size
// and colour and kept (window thread).
void GridOverlayLayers::VerdictBanner() {
    // RF_ACTIVE and a verdict are required even when the prompt is shown instead.
    if (!(d_.resultFlags & RF_ACTIVE) || d_.verdict.empty()) return;
    struct Word {
        QString text;
        QSize client;
        QRgb colour = 0;
        QImage image;
        QPoint offset;  // of the image from the centred text rectangle
        QSize textSize;
        QRectF ink;     // relative to the centred text rectangle
    };
    // Function-local static: one cache shared by every canvas, rebuilt when the text, the client
    // size or the colour changes.
    static Word cached;
    const GridRect& c = d_.client;
    const QString text = d_.fixtureEmpty ? QString::fromUtf8(kPlaceProduct) : QString::fromStdString(d_.verdict);
    const QRgb colour = d_.fixtureEmpty ? kPlacePromptColour : VerdictColour(d_.resultFlags);
    const QSize client(c.Width(), c.Height());
    if (cached.text != text || cached.client != client || cached.colour != colour) {
        // 0.3 × client height in points, at the 96 dpi the picture is laid out for; smaller
        // where the text would not fit the width (a long prompt on a low, narrow window).
        QFont font(kArial);
        // 0.3 × height in points is 0.4 × height in pixels: a 600-pixel client gives 240.
        int pixelSize = std::max(1, static_cast<int>(0.3 * c.Height() * 96.0 / 72.0));
        font.setPixelSize(pixelSize);
        const int room = c.Width() * 9 / 10;
        if (const int wide = QFontMetrics(font).horizontalAdvance(text); wide > room && wide > 0) {
            // Scaled to 90% of the width: an advance of 480 against room 360 turns 240 into 180.
            pixelSize = std::max(1, pixelSize * room / wide);
            font.setPixelSize(pixelSize);
        }
        const QFontMetrics metrics(font);
        const QSize size = metrics.size(Qt::TextSingleLine, text);
        // At 240 pixels the halo is 10 and the margin 70.
        const int halo = std::max(2, pixelSize / 24);
        const int margin = pixelSize / 4 + halo;  // glyphs may reach beyond their advance
        QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainterPath word;
        word.addText(QPointF(margin, margin + metrics.ascent()), font, text);
        QPainter p(&image);
        // The white stroke of 2 × halo reaches halo pixels beyond each outline; the coloured fill
        // drawn next covers its inner half.
        p.setPen(QPen(Qt::white, 2 * halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPath(word);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(colour));
        p.drawPath(word);
        // The ink is the path's bounds grown by the halo and moved, like the offset, to the text
        // rectangle's origin.
        const QRectF ink = word.boundingRect().adjusted(-halo, -halo, halo, halo).translated(-margin, -margin);
        cached = Word{text, client, colour, image, QPoint(-margin, -margin), size, ink};
    }
    const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, cached.textSize,
                                              GridCanvas::ToQRect(c));
    // Drawn at the centred text rectangle's corner less the margin, so the word lands where that
    // rectangle centres it.
    canvas_.Painter().drawImage(centred.topLeft() + cached.offset, cached.image);
    canvas_.LogText({GridCanvas::ToQRect(c), cached.ink.translated(centred.topLeft()), text});
}

QRgb GridOverlayLayers::VerdictColour(std::uint32_t resultFlags) {
    // Any of kFailFlags gives kFailRed; otherwise kPassGreen.
    return (resultFlags & kFailFlags) ? kFailRed : kPassGreen;
}

void GridOverlayLayers::StatisticsCorner() {
    if (d_.yAxis.empty() || d_.xAxis.empty()) return;
    const GridRect& xh = d_.xAxis.front().header;
    const GridRect& yh = d_.yAxis.front().header;
    // Spans the first column header's x range and the first row header's y range.
    const GridRect corner{xh.left, yh.top, xh.right, yh.bottom};
    const int w = corner.Width();
    const int h = corner.Height() - 1;
    // A 66-pixel-wide corner gives cw 10 and characters 5 pixels wide. If cw is below 2 or h is
    // below 12, nothing is shown.
    const int cw = static_cast<int>((w - 1) / 6.5);
    if (cw <= 1 || h <= 11) return;
    const QFont font = canvas_.Font(kNarrow, h / 3, cw / 2, GdiFont::kThin);
    const std::array<QString, 3> texts{QString::fromUtf8("最大 ") + QString::asprintf("%05d", d_.scaleMax),
                                       QString::fromUtf8("平均 ") + QString::asprintf("%05d", d_.scaleMid),
                                       QString::fromUtf8("最小 ") + QString::asprintf("%05d", d_.scaleMin)};
    for (int i = 0; i < 3; ++i) {
        // Thirds are cut at h × i / 3, so rounding leaves no gap or overlap between them.
        const GridRect third{corner.left, corner.top + h * i / 3, corner.right, corner.top + h * (i + 1) / 3};
        canvas_.Text(third, texts[static_cast<std::size_t>(i)], font, 0, Qt::AlignCenter);
    }
}

GridRect GridOverlayLayers::TextLineBox(const TextLine& line, int top) {
    // The narrow length × 12 + 30 is the right edge, not the width: "ABC" ends at x 66 and is 56
    // pixels wide, always 48 high.
    return {10, top, GridCanvas::NarrowLength(QString::fromStdString(line.text)) * 12 + 30, top + 48};
}

void GridOverlayLayers::TextLines() {
    const auto box = [&](const TextLine& line, int top, int opacity) {
        canvas_.TranslucentBox(TextLineBox(line, top), opacity, QString::fromStdString(line.text), line.textColour,
                               COLOUR_WHITE);
    };
    // The banner shows even with no data, at top 10 and opacity 150. The statistic lines follow at
    // 70, 130, 190 and 250, so 12 pixels separate each 48-pixel box.
    if (d_.banner.shown) box(d_.banner, 10, 150);
    if (d_.Empty()) return;
    for (int i = 0; i < 4; ++i) {
        const TextLine& line = d_.statisticLines[static_cast<std::size_t>(i)];
        if (line.shown) box(line, 70 + 60 * i, 200);
    }
}

}  // namespace zx
