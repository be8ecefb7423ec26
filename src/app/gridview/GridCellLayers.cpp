/*
 * Paints the layers that walk the matrix, all through the shared GridCanvas, so queued texts land
 * above earlier fills and below later ones. Headers and node cells get a grey outline one pixel
 * outside, plus a fill and a 3-D border once they exceed 3 pixels. Shorted-line bands go straight
 * to the painter. Reading texts are placed by one ReadingLayout measured on the smallest shown
 * cell. Status marks add fills, a key ellipse, a mask cross and a letter. The hover and button
 * state are read from GridPaintState.
 */
#include "app/gridview/GridCellLayers.h"

#include <algorithm>

#include "app/gridview/GdiFont.h"
#include "app/gridview/QtColour.h"
#include "app/gridview/ReadingLayout.h"

namespace zx {

using namespace grid;

namespace {

const QString kNarrow = QStringLiteral("Arial Narrow");
const QString kArial = QStringLiteral("Arial");
constexpr Colour kOutlineGrey = 0xC8C8C8;
constexpr Colour kDarkEdge = 0x404040;
constexpr Colour kHeaderLight = 0xFFFFFF;
constexpr Colour kPassFill = 0x00FF00;
constexpr Colour kFailFill = 0x0000FF;
constexpr Colour kZeroFill = 0xD0B3CD;
constexpr Colour kMaskFill = 0x646464;
constexpr std::uint32_t kMarkBits = 0xFF0;
constexpr std::uint32_t kProblemBits = 0x3F0;
constexpr std::uint32_t kKindBits = 0x00F;

// Five digits, zero-padded: 42 becomes "00042".
QString Reading(std::int32_t v) { return QString::asprintf("%05d", v); }

}  // namespace

Colour GridCellLayers::PressedTint(Colour c) {
    // The result is never below 200: a channel of 0 becomes 200, and 55 becomes 255.
    const auto tint = [](int v) { return v < 56 ? v + 200 : 255; };
    return MakeColour(tint(RedOf(c)), tint(GreenOf(c)), tint(BlueOf(c)));
}

Colour GridCellLayers::Inverse(Colour c) { return MakeColour(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c)); }

QString GridCellLayers::StatusLetter(std::uint32_t status) {
    QString letter;
    // Later tests overwrite earlier ones, so a status with both NS_LOW and NS_FAIL gives "F".
    if (status & NS_LOW) letter = QStringLiteral("L");
    if (status & NS_HIGH) letter = QStringLiteral("H");
    if (status & NS_OPEN) letter = QStringLiteral("O");
    if (status & NS_SHORT_G) letter = QStringLiteral("G");
    if (status & NS_SHORT_V) letter = QStringLiteral("V");
    if (status & NS_SHORT_S) letter = QStringLiteral("S");
    if (status & NS_PASS) letter = QStringLiteral("P");
    if (status & NS_FAIL) letter = QStringLiteral("F");
    return letter;
}

void GridCellLayers::Headers() {
    if (d_.yAxis.empty()) return;
    const GridRect& first = d_.yAxis.front().header;
    // One font serves both axes, sized on the first row header: its height and a quarter of its
    // width. Labels are left out when that quarter is 0, which happens for headers narrower than 4
    // pixels.
    const QFont font = canvas_.Font(kNarrow, first.Height(), first.Width() / 4, GdiFont::kThin);
    const bool labels = first.Width() / 4 > 0;
    const auto draw = [&](const std::vector<AxisEntry>& axis, int hovered, bool yAxis) {
        for (std::size_t i = 0; i < axis.size(); ++i) {
            const AxisEntry& e = axis[i];
            if (!e.visible) continue;
            const GridRect& r = e.header;
            const GridRect enlarged = GridCanvas::Inflate(r, 1, 1, 1, 1);
            canvas_.Outline(enlarged, kOutlineGrey);
            if (r.Width() > 3 && r.Height() > 3) {
                // hovered holds both a row and a column, so while a node is pressed its row header
                // and its column header both fill red.
                const bool pressed = state_.leftButtonDown && static_cast<int>(i) == hovered;
                canvas_.Fill(r, pressed ? COLOUR_RED : e.fillColour);
                canvas_.Border3d(GridCanvas::Inflate(r, 0, 0, 1, 1), kDarkEdge, kHeaderLight);
            }
            if (!labels) continue;
            const QString label = QString::number(e.line + d_.numberingBase);
            if (yAxis) {
                canvas_.Text(enlarged, label, font, e.textColour, Qt::AlignCenter);
            } else {
                canvas_.Text(GridCanvas::Inflate(r, -1, -1, -1, -1), label, font, e.textColour, Qt::AlignCenter);
            }
        }
    };
    draw(d_.yAxis, state_.hovered.y, true);
    draw(d_.xAxis, state_.hovered.x, false);
}

void GridCellLayers::NodeCells() {
    d_.ForEachShownNode([&](int y, int x) {
        const GridNode& node = d_.Node(y, x);
        const GridRect& cell = node.cell;
        const Colour colour = Pressed(y, x) ? PressedTint(node.colour) : node.colour;
        canvas_.Outline(GridCanvas::Inflate(cell, 1, 1, 1, 1), kOutlineGrey);
        if (cell.Width() > 3 && cell.Height() > 3) {
            canvas_.Fill(cell, colour);
            canvas_.Border3d(cell, kDarkEdge, COLOUR_RED);
        }
    });
    canvas_.Outline(d_.client, kOutlineGrey);
}

// Measured on the smallest shown cell, so that no cell's texts leave it.
void GridCellLayers::ReadingTexts() {
    if (d_.Empty()) return;
    // Width and height are bounded separately, so the result can pair the narrowest cell's width
    // with the lowest cell's height.
    QSize inside(d_.Node(0, 0).cell.Width() - 2, d_.Node(0, 0).cell.Height() - 2);
    d_.ForEachShownNode([&](int y, int x) {
        const GridRect& cell = d_.Node(y, x).cell;
        inside = inside.boundedTo(QSize(cell.Width() - 2, cell.Height() - 2));
    });
    const std::uint32_t mode = d_.testMode;
    const ReadingLayout layout(inside, mode);
    // Without room for the value slot, no reading text is drawn at all.
    if (!layout.Value()) return;
    const bool blackText = (mode & TM_DIFFERENCE) && d_.displayStyle == STYLE_TEXT;
    const bool drawValue = (mode & TM_THRESHOLD) || layout.Split();

    d_.ForEachShownNode([&](int y, int x) {
        const GridNode& node = d_.Node(y, x);
        const Colour c = node.colour;
        // Outside difference-mode text style, the ink mirrors half the cell colour below 127: a
        // channel of 200 gives 27, and one of 0 gives 127.
        const Colour ink =
            blackText ? 0 : MakeColour(127 - RedOf(c) / 2, 127 - GreenOf(c) / 2, 127 - BlueOf(c) / 2);
        const QRect cellInside = GridCanvas::ToQRect(GridCanvas::Inflate(node.cell, -1, -1, -1, -1));
        const auto text = [&](const std::optional<ReadingLayout::Slot>& slot, const QString& s) {
            if (slot) canvas_.Text(GridCanvas::FromQRect(ReadingLayout::Place(cellInside, *slot)), s, slot->font, ink, slot->alignment);
        };
        // The value is drawn only in threshold mode or when the layout splits; the sample limits
        // and the percentage appear whenever the layout gives them a slot.
        if (drawValue) text(layout.Value(), Reading(node.value));
        text(layout.Upper(), Reading(d_.sampleUpper[y][x]));
        text(layout.Lower(), Reading(d_.sampleLower[y][x]));
        // adjacentPercent is divided by 100 before printing: 4567 prints as "46%".
        text(layout.Percent(), QString::asprintf("%.0f%%", node.adjacentPercent / 100.0));
    });
}

std::vector<int> GridCellLayers::ShortedColumns(const GridData& data) {
    std::vector<int> columns;
    // A column counts only if every visible row's node in it carries an NS_SHORT_ANY bit. The
    // inner loop stops at the first node that does not, and with no visible rows no column is
    // listed.
    for (int x = 0; x < data.XCount() && x < static_cast<int>(data.xAxis.size()); ++x) {
        if (!data.xAxis[static_cast<std::size_t>(x)].visible) continue;
        bool whole = false;
        for (int y = 0; y < data.YCount() && y < static_cast<int>(data.yAxis.size()); ++y) {
            if (!data.yAxis[static_cast<std::size_t>(y)].visible) continue;
            whole = (data.Node(y, x).status & NS_SHORT_ANY) != 0;
            if (!whole) break;
        }
        if (whole) columns.push_back(x);
    }
    return columns;
}

std::vector<int> GridCellLayers::ShortedRows(const GridData& data) {
    std::vector<int> rows;
    for (int y = 0; y < data.YCount() && y < static_cast<int>(data.yAxis.size()); ++y) {
        if (!data.yAxis[static_cast<std::size_t>(y)].visible) continue;
        bool whole = false;
        for (int x = 0; x < data.XCount() && x < static_cast<int>(data.xAxis.size()); ++x) {
            if (!data.xAxis[static_cast<std::size_t>(x)].visible) continue;
            whole = (data.Node(y, x).status & NS_SHORT_ANY) != 0;
            if (!whole) break;
        }
        if (whole) rows.push_back(y);
    }
    return rows;
}

// Under the line's texts: the readings and letters stay on top of it.
void GridCellLayers::ShortedLines() {
    std::vector<int> shownRows, shownColumns;
    d_.ForEachShownNode([&](int y, int x) {
        // A row is recorded each time y changes, and columns are taken from the first row only, so
        // this relies on ForEachShownNode visiting nodes row by row.
        if (shownRows.empty() || shownRows.back() != y) shownRows.push_back(y);
        if (shownRows.size() == 1) shownColumns.push_back(x);
    });
    if (shownRows.empty()) return;
    // A column's band runs from its cell in the first shown row to its cell in the last; a row's
    // band runs from the first shown column to the last.
    for (int x : ShortedColumns(d_))
        Band(d_.Node(shownRows.front(), x).cell, d_.Node(shownRows.back(), x).cell);
    for (int y : ShortedRows(d_))
        Band(d_.Node(y, shownColumns.front()).cell, d_.Node(y, shownColumns.back()).cell);
}

void GridCellLayers::Band(const GridRect& first, const GridRect& last) {
    const QRect band = GridCanvas::ToQRect(GridCanvas::Union(first, last));
    // Painter() flushes queued texts, so texts requested before this band lie beneath it.
    QPainter& p = canvas_.Painter();
    QColor fill = QColor::fromRgba(kShortBand);
    fill.setAlpha(110);
    p.fillRect(band, fill);
    // The frame is a sixth of the band's short side, kept within 2–4: a 30-pixel row gives 5,
    // clamped to 4, and 12 pixels gives 2.
    const int frame = std::clamp(std::min(band.width(), band.height()) / 6, 2, 4);
    p.setPen(QPen(QColor::fromRgba(kShortBand), frame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen width, so the centred stroke stays wholly inside the band.
    p.drawRect(QRectF(band).adjusted(frame / 2.0, frame / 2.0, -frame / 2.0, -frame / 2.0));
}

void GridCellLayers::Letter(const GridNode& node, const GridRect& cell) {
    const QString letter = StatusLetter(node.status);
    if (letter.isEmpty() || d_.displayStyle == STYLE_BACKGROUND) return;
    Colour colour = Inverse(node.colour);
    if (node.status & NS_PASS) colour = COLOUR_BLUE;
    if (node.status & NS_FAIL) colour = 0x000000;
    // The checks override in order: pass gives blue, fail black, and in text style any
    // kProblemBits bit makes it red.
    if (d_.displayStyle == STYLE_TEXT && (node.status & kProblemBits)) colour = COLOUR_RED;
    const int uw = cell.Width() - 2;
    const int uh = cell.Height() - 2;
    // Height is the cell less 2 pixels and character width is 60% of the inner width, each at
    // least 1: a 22×22 cell gives 20 and 12.
    const QFont font =
        canvas_.Font(kArial, std::max(uh, 1), std::max(static_cast<int>(uw * 0.6), 1), GdiFont::kThin);
    canvas_.Text(cell, letter, font, colour, Qt::AlignCenter);
}

void GridCellLayers::StatusMarks() {
    d_.ForEachShownNode([&](int y, int x) {
        const GridNode& node = d_.Node(y, x);
        const GridRect& cell = node.cell;
        // One pixel in on the top and left and two on the right and bottom, which clears the
        // one-pixel edges of the 3-D border.
        const GridRect inner = GridCanvas::Inflate(cell, -1, -1, -2, -2);
        if (node.status & kMarkBits) {
            if (node.status & NS_PASS) canvas_.Fill(inner, kPassFill);
            if (node.status & NS_FAIL) canvas_.Fill(inner, kFailFill);
            Letter(node, cell);
        }
        // Returning here ends only this node's lambda call.
        if (!(node.status & kKindBits)) return;
        if (node.status & NS_ZERO) canvas_.Fill(inner, kZeroFill);
        if (node.status & NS_KEY) {
            // Painter() flushes first, so a letter queued above ends up under the ellipse.
            QPainter& p = canvas_.Painter();
            p.setPen(QPen(ToQColor(Inverse(node.colour)), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(GridCanvas::ToQRect(inner));
        }
        if (node.status & NS_MASK) {
            const GridRect mask = GridCanvas::Inflate(cell, -1, -1, -2, -1);
            // This Fill flushes the letter queued for the mark bits, and the mask then covers it;
            // Letter is queued again after the cross so that it ends on top.
            canvas_.Fill(mask, kMaskFill);
            canvas_.Line(mask.left + 1, mask.top + 1, mask.right - 2, mask.bottom - 2, COLOUR_RED, 1);
            canvas_.Line(mask.right - 2, mask.top + 1, mask.left + 1, mask.bottom - 2, COLOUR_RED, 1);
            Letter(node, cell);
        }
    });
}

}  // namespace zx
