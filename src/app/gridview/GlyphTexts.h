#pragma once
// Short texts drawn straight from a font's glyphs, without shaping, and collected into one glyph
// run per font and colour: the grid draws a reading in every cell of every frame, and laying out
// and drawing 1600 strings one by one with the general text engine costs more than a frame.
// Characters the font has no glyph for, and texts wider than their rectangle, are drawn at once
// with the text engine; a text too wide is squeezed to its rectangle's width, never clipped.
//
// A text is placed by its ink (the union of its glyphs' outlines), not by the font's line box:
// top-aligned ink starts at the rectangle's top, bottom-aligned ink ends at its bottom, centred
// ink is centred. So a reading fills the height it is given, and no part of it is cut off.

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

namespace zx {

// Where a text went: its rectangle and its ink there, in picture coordinates.
struct PlacedText {
    QRect box;
    QRectF ink;
    QString text;
};

class GlyphTexts {
public:
    // `alignment`: Qt horizontal and vertical flags.
    void Add(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour, int alignment,
             const QString& text);
    // Draws what was added since the last flush.
    void Flush(QPainter& painter);
    // Every text added from now on is also reported here (null: none).
    void SetLog(std::vector<PlacedText>* log) { log_ = log; }

    // Draws one text at once with the text engine, placed by its ink and squeezed to the width of
    // `rect` when wider; returns the ink's rectangle.
    static QRectF DrawFitted(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour,
                             int alignment, const QString& text);
    // The ink of `text` in `font` relative to the pen on the baseline, from the glyphs' outlines
    // (to the fraction of a pixel, where the font metrics round outwards to whole pixels).
    static QRectF InkOf(const QFont& font, const QString& text);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        QRectF ink;  // relative to the pen position on the baseline
    };
    struct Face {
        QFont font;
        QRawFont raw;  // the font as drawn, stretch included
        QHash<QChar, Glyph> glyphs;
    };
    struct Batch {
        const Face* face = nullptr;
        QColor colour;
        QVector<quint32> indexes;
        QVector<QPointF> positions;
    };
    Face& FaceOf(const QFont& font);
    Batch& BatchOf(const Face& face, const QColor& colour);
    void Log(const QRect& rect, const QRectF& ink, const QString& text) {
        if (log_ != nullptr) log_->push_back(PlacedText{rect, ink, text});
    }

    std::vector<std::unique_ptr<Face>> faces_;  // a handful per paint
    std::vector<Batch> batches_;
    std::vector<Glyph> line_;
    std::vector<PlacedText>* log_ = nullptr;
};

}  // namespace zx
