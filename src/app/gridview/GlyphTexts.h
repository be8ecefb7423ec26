#pragma once
// Short texts drawn straight from a font's glyphs, without shaping, and collected into one glyph
// run per font and colour: the grid draws a reading in every cell of every frame, and laying out
// and drawing 1600 strings one by one with the general text engine costs more than a frame.
// Characters the font has no glyph for, and texts that do not fit their rectangle (they are
// clipped), are drawn at once with the text engine.

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

namespace zx {

class GlyphTexts {
public:
    // `alignment`: Qt horizontal and vertical flags.
    void Add(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour, int alignment,
             const QString& text);
    // Draws what was added since the last flush.
    void Flush(QPainter& painter);

private:
    struct Face {
        QFont font;
        QRawFont raw;    // without the font's stretch: the glyph runs are scaled by it
        qreal stretch = 1;
        QHash<QChar, std::pair<quint32, qreal>> glyphs;  // character → glyph index, advance
        qreal ascent = 0;
        qreal descent = 0;
    };
    struct Batch {
        const Face* face = nullptr;
        QColor colour;
        QVector<quint32> indexes;
        QVector<QPointF> positions;
    };
    Face& FaceOf(const QFont& font);
    Batch& BatchOf(const Face& face, const QColor& colour);

    std::vector<std::unique_ptr<Face>> faces_;  // a handful per paint
    std::vector<Batch> batches_;
    QVector<quint32> indexes_;
    QVector<qreal> advances_;
};

}  // namespace zx
