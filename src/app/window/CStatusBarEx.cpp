/*
 * Draws a status bar of panes, each styled on its own. Every setter but SetPaneWidth repaints only
 * that pane's rectangle. A width change moves every later pane, so it repaints the whole bar.
 * PaneRect recomputes the geometry from the current widget width on each call. paintEvent draws
 * each pane clipped to that rectangle, in a font that PaneFont shrinks until the text fits
 * TextRoom.
 */
#include "app/window/CStatusBarEx.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/gridview/GdiFont.h"
#include "app/gridview/QtColour.h"

namespace zx {

namespace {
constexpr int kStretchRoom = 280;
constexpr grid::Colour kHatchBackground = 0x808000;
constexpr int kFontHeight = 24;
constexpr int kTextMargin = 4;  // 1 px at the left, 2 at the right, and a pixel to spare
}  // namespace

CStatusBarEx::CStatusBarEx(std::vector<int> widths, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("59393"));  // the framework's status-bar control ID 0xE801
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only the widths come from the caller; every other field starts at its default.
    for (int w : widths) panes_.push_back(Pane{.width = w});
}

// Returns nullptr for an out-of-range index, so the setters leave every pane unchanged.
CStatusBarEx::Pane* CStatusBarEx::At(int index) {
    return index >= 0 && index < PaneCount() ? &panes_[static_cast<std::size_t>(index)] : nullptr;
}

void CStatusBarEx::SetPaneText(int index, const QString& text) {
    if (Pane* p = At(index)) p->text = text;
    update(PaneRect(index));
}

void CStatusBarEx::SetPaneAlignment(int index, int alignment) {
    if (Pane* p = At(index)) p->alignment = alignment;
    update(PaneRect(index));
}

void CStatusBarEx::SetPaneTextColour(int index, grid::Colour colour) {
    if (Pane* p = At(index)) p->textColour = colour;
    update(PaneRect(index));
}

void CStatusBarEx::SetPaneBackColour(int index, grid::Colour colour) {
    if (Pane* p = At(index)) p->backColour = colour;
    update(PaneRect(index));
}

void CStatusBarEx::SetPaneFillMode(int index, int mode) {
    if (Pane* p = At(index)) p->fillMode = mode;
    update(PaneRect(index));
}

// Later panes move with this width, so the whole bar is repainted.
void CStatusBarEx::SetPaneWidth(int index, int width) {
    if (Pane* p = At(index)) p->width = width;
    update();
}

QString CStatusBarEx::PaneText(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].text : QString();
}

// The stretch pane takes what the fixed panes leave, but at least a quarter of the bar (up to
// kStretchRoom): on a narrow window the fixed panes give up width in proportion, so that every
// pane stays inside the bar and its text can be made to fit.
QRect CStatusBarEx::PaneRect(int index) const {
    // Example: widths {160, 400, −1, 130}. At a bar width of 1024: fixed 690, stretch max(334,
    // 256) = 334, scale 1 → 160, 400, 334, 130. At 600: stretch max(−90, 150) = 150, scale 450/690
    // ≈ 0.652 → 104, 260, 150, 84. Truncation leaves 2 px unused.
    if (index < 0 || index >= PaneCount()) return {};
    int fixed = 0;
    for (const Pane& p : panes_) fixed += p.width < 0 ? 0 : p.width;
    const int stretch = std::max(width() - fixed, std::min(kStretchRoom, width() / 4));
    // With no fixed widths the scale is 1. The clamp means fixed panes can only shrink, never
    // widen.
    const double scale = fixed > 0 ? std::clamp(static_cast<double>(width() - stretch) / fixed, 0.0, 1.0) : 1.0;
    const auto widthOf = [&](const Pane& p) { return p.width < 0 ? stretch : static_cast<int>(p.width * scale); };
    int left = 0;
    for (int i = 0; i < index; ++i) left += widthOf(panes_[static_cast<std::size_t>(i)]);
    return QRect(left, 0, widthOf(panes_[static_cast<std::size_t>(index)]), height());
}

int CStatusBarEx::TextRoom(int index) const {
    // Floored at 0 so that a very narrow pane never gives a negative room.
    return std::max(PaneRect(index).width() - kTextMargin, 0);
}

QFont CStatusBarEx::PaneFont(int index) const {
    QFont font = GdiFont::Make(QStringLiteral("Arial Narrow"), kFontHeight, 0, GdiFont::kNormal);
    const QString text = PaneText(index);
    const int room = TextRoom(index);
    // Each step measures the current font and, if the text is too wide, makes one a pixel smaller.
    // The last font tried is height kSmallestFont (12), which is kept even when the text still
    // does not fit.
    for (int height = kFontHeight; height > kSmallestFont; --height) {
        if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
        font = GdiFont::Make(QStringLiteral("Arial Narrow"), height - 1, 0, GdiFont::kNormal);
    }
    return font;
}

void CStatusBarEx::DrawPane(QPainter& painter, const Pane& pane, const QRect& r, const QFont& font) const {
    const QColor buttonFace = palette().color(QPalette::Button);
    // The button face goes down first, so kNoFill, and kSolid without a back colour, both show it.
    painter.fillRect(r, buttonFace);
    if (pane.fillMode == kSolid) {
        painter.fillRect(r, pane.backColour ? ToQColor(*pane.backColour) : buttonFace);
    } else if (pane.fillMode == kHatch) {
        painter.fillRect(r, ToQColor(kHatchBackground));
        painter.fillRect(r, QBrush(Qt::white, Qt::DiagCrossPattern));
        painter.setPen(Qt::black);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(pane.textColour));
    QRect text = r;
    int flags = Qt::AlignVCenter;
    // The 1 px left and 2 px right insets fall within kTextMargin, so text sized by PaneFont fits
    // the drawn rectangle.
    switch (pane.alignment) {
        case kCentre:
            flags |= Qt::AlignHCenter;
            break;
        case kRight:
            flags |= Qt::AlignRight;
            text.adjust(0, 0, -2, 0);
            break;
        default:
            flags |= Qt::AlignLeft;
            text.adjust(1, 0, 0, 0);
            break;
    }
    painter.drawText(text, flags, pane.text);
}

void CStatusBarEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent means Qt does not clear the widget first; this fill covers the pixels
    // that no pane reaches, such as those lost to rounding.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < PaneCount(); ++i) {
        // save/restore keeps one pane's clip, font and pen from carrying over to the next pane.
        painter.save();
        const QRect r = PaneRect(i);
        painter.setClipRect(r);
        DrawPane(painter, panes_[static_cast<std::size_t>(i)], r, PaneFont(i));
        painter.restore();
    }
}

}  // namespace zx
