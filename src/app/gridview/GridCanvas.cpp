/*
 * Maps the grid's rectangles (right and bottom exclusive) onto QPainter fills, band outlines, 3-D
 * borders and lines, and queues every Text call in a GlyphTexts batch. Every other primitive calls
 * FlushTexts first, so a queued text is painted before any shape drawn after it. Fonts come from a
 * per-canvas hash keyed on size, weight and family, and translucent boxes are composed in their
 * own image before being blended onto the painter.
 */
#include "app/gridview/GridCanvas.h"

#include <QImage>
#include <algorithm>

#include "app/gridview/GdiFont.h"
#include "app/gridview/QtColour.h"

namespace zx {

using grid::GridRect;

void GridCanvas::Fill(const GridRect& r, grid::Colour colour) {
    FlushTexts();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    painter_.fillRect(ToQRect(r), ToQColor(colour));
}

void GridCanvas::Outline(const GridRect& r, grid::Colour colour, int width) {
    FlushTexts();
    // Four bands along the inside edges: exactly the pixels a GDI pen of this width covers.
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0) return;
    const QColor c = ToQColor(colour);
    // The band never exceeds the rectangle: a 10×6 rectangle with width 1 gets rows 0 and 5 and
    // columns 0 and 9; with width 8 the band is 6, and each band covers the whole rectangle.
    const int band = std::min({width, w, h});
    painter_.fillRect(QRect(r.left, r.top, w, band), c);
    painter_.fillRect(QRect(r.left, r.bottom - band, w, band), c);
    painter_.fillRect(QRect(r.left, r.top, band, h), c);
    painter_.fillRect(QRect(r.right - band, r.top, band, h), c);
}

void GridCanvas::Border3d(const GridRect& r, grid::Colour topLeft, grid::Colour bottomRight) {
    FlushTexts();
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0) return;
    const QColor tl = ToQColor(topLeft);
    const QColor br = ToQColor(bottomRight);
    // The light edges stop one pixel short (w − 1, h − 1), and the dark edges are drawn afterwards
    // at full length, so the dark edges own the far corners: for a 10×6 rectangle the top runs
    // from x 0 to 8, and the right edge is column 9 for rows 0 to 5.
    painter_.fillRect(QRect(r.left, r.top, w - 1, 1), tl);
    painter_.fillRect(QRect(r.left, r.top, 1, h - 1), tl);
    painter_.fillRect(QRect(r.right - 1, r.top, 1, h), br);
    painter_.fillRect(QRect(r.left, r.bottom - 1, w, 1), br);
}

void GridCanvas::Line(int x1, int y1, int x2, int y2, grid::Colour colour, int width) {
    FlushTexts();
    painter_.setPen(QPen(ToQColor(colour), width));
    painter_.drawLine(x1, y1, x2, y2);
}

QFont GridCanvas::Font(const QString& family, int height, int charWidth, int weight) {
    // Each part is cut to 16 bits: height in bits 48–63, character width in 32–47, weight in
    // 16–31, and the low 16 bits of the family's hash below that.
    const quint64 key = (static_cast<quint64>(static_cast<quint16>(height)) << 48) |
                        (static_cast<quint64>(static_cast<quint16>(charWidth)) << 32) |
                        (static_cast<quint64>(static_cast<quint16>(weight)) << 16) |
                        static_cast<quint16>(qHash(family));
    const auto found = fonts_.constFind(key);
    if (found != fonts_.constEnd()) return *found;
    return *fonts_.insert(key, GdiFont::Make(family, height, charWidth, weight));
}

void GridCanvas::Text(const GridRect& r, const QString& text, const QFont& font, grid::Colour colour,
                      int alignment) {
    if (text.isEmpty() || r.Width() <= 0 || r.Height() <= 0) return;
    // Only queued: it is drawn at the next FlushTexts, which any other primitive, Painter() or the
    // destructor triggers.
    glyphs_.Add(painter_, ToQRect(r), font, ToQColor(colour), alignment, text);
}

void GridCanvas::TranslucentBox(const GridRect& r, int opacity, const QString& text, grid::Colour textColour,
                                grid::Colour fillColour) {
    // The size test comes before FlushTexts, so a skipped box leaves queued texts pending.
    if (r.Width() <= 5 || r.Height() <= 5) return;
    FlushTexts();
    QImage box(r.Width(), r.Height(), QImage::Format_ARGB32_Premultiplied);
    box.fill(ToQColor(fillColour));
    {
        QPainter p(&box);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1, 1, r.Width() - 2, r.Height() - 2), 5, 5);
        if (!text.isEmpty()) {
            const int height = static_cast<int>(0.8 * r.Height());
            // Leaves two narrow units of margin: a 120-pixel box with "PASS" (length 4) gets 120 /
            // 6 = 20 pixels per character.
            const int charWidth = r.Width() / (NarrowLength(text) + 2);
            const QRect inside(0, 0, r.Width(), r.Height());
            const QRectF ink = GlyphTexts::DrawFitted(p, inside, Font(QStringLiteral("Arial"), height, charWidth, GdiFont::kThin),
                                                      ToQColor(textColour), Qt::AlignCenter, text);
            // The ink is measured inside the image, so it is shifted by the box's corner into
            // picture coordinates.
            if (log_ != nullptr) log_->push_back(PlacedText{ToQRect(r), ink.translated(r.left, r.top), text});
        }
    }
    painter_.save();
    // An opacity of 200 becomes about 0.78; save and restore keep it from reaching later drawing.
    painter_.setOpacity(std::clamp(opacity, 0, 255) / 255.0);
    painter_.drawImage(r.left, r.top, box);
    painter_.restore();
}

GridRect GridCanvas::Union(const GridRect& a, const GridRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int GridCanvas::NarrowLength(const QString& text) {
    int n = 0;
    // Counts UTF-16 code units, so "A中" gives 3.
    for (const QChar c : text) n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

}  // namespace zx
