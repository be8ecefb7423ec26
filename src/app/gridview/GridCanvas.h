#pragma once
// The drawing primitives the grid's picture is made of, on top of a QPainter: rectangles given
// as the grid gives them (right and bottom exclusive), GDI-style outlines and 3-D borders, texts
// in fonts of a given cell height and character width, and translucent boxes. Fonts are made
// once per paint and size.

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QString>
#include <vector>

#include "app/gridview/GlyphTexts.h"
#include "grid/GridTypes.h"

namespace zx {

class GridCanvas {
public:
    explicit GridCanvas(QPainter& painter) : painter_(painter) {}
    ~GridCanvas() { FlushTexts(); }
    GridCanvas(const GridCanvas&) = delete;
    GridCanvas& operator=(const GridCanvas&) = delete;

    // The painter, for drawing of one's own; texts added so far are drawn first.
    QPainter& Painter() {
        FlushTexts();
        return painter_;
    }
    // Draws the texts collected since the last drawing of anything else.
    void FlushTexts() { glyphs_.Flush(painter_); }
    // Every text drawn from now on is also reported here with its ink (null: none).
    void SetTextLog(std::vector<PlacedText>* log) {
        log_ = log;
        glyphs_.SetLog(log);
    }

    // Reports a text drawn by the caller itself (with the painter) to the text log.
    void LogText(const PlacedText& text) {
        if (log_ != nullptr) log_->push_back(text);
    }

    void Fill(const grid::GridRect& r, grid::Colour colour);
    // A pen of `width` pixels along the inside of the rectangle, no fill.
    void Outline(const grid::GridRect& r, grid::Colour colour, int width = 1);
    // Top and left edges in one colour, right and bottom in the other.
    void Border3d(const grid::GridRect& r, grid::Colour topLeft, grid::Colour bottomRight);
    void Line(int x1, int y1, int x2, int y2, grid::Colour colour, int width);

    QFont Font(const QString& family, int height, int charWidth, int weight);
    // Text clipped to the rectangle, placed by Qt alignment flags. Texts are collected and drawn
    // together before the next drawing of anything else (or FlushTexts()).
    void Text(const grid::GridRect& r, const QString& text, const QFont& font, grid::Colour colour, int alignment);

    // White-filled box with a black rounded outline and centred text, composed on its own and
    // blended onto the picture with `opacity` (0 … 255). Nothing for boxes of 5 px or less.
    void TranslucentBox(const grid::GridRect& r, int opacity, const QString& text, grid::Colour textColour,
                        grid::Colour fillColour);

    static QRect ToQRect(const grid::GridRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
    static grid::GridRect FromQRect(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    static grid::GridRect Inflate(const grid::GridRect& r, int dl, int dt, int dr, int db) {
        return {r.left - dl, r.top - dt, r.right + dr, r.bottom + db};
    }
    static grid::GridRect Union(const grid::GridRect& a, const grid::GridRect& b);
    // Length of a text in the bytes of the Chinese narrow character set: a Chinese character
    // counts 2, an ASCII one 1.
    static int NarrowLength(const QString& text);

private:
    QPainter& painter_;
    QHash<quint64, QFont> fonts_;
    GlyphTexts glyphs_;
    std::vector<PlacedText>* log_ = nullptr;
};

}  // namespace zx
