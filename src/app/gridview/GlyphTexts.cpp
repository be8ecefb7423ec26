/*
 * Add lays out a text glyph by glyph, using a per-font cache of raw glyph indexes, advances and
 * outlines. It appends the text's indexes and pen positions to the batch for that face and colour.
 * Flush draws each batch as one glyph run and empties the batches, while the faces and their
 * caches stay. A text with a character lacking a glyph, or wider than its rectangle, skips the
 * batch. DrawFitted draws it at once instead, measuring its ink with InkOf and squeezing it
 * horizontally.
 */
#include "app/gridview/GlyphTexts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <algorithm>

namespace zx {

namespace {

// The pen position that puts `ink` (relative to the pen) where `alignment` says in `rect`, the
// ink squeezed horizontally by `squeeze`.
QPointF PenFor(const QRect& rect, const QRectF& ink, int alignment, qreal squeeze) {
    // Centred by default: a rectangle at left 10 and width 40, with ink 20 wide, puts the ink's
    // left edge at 20.
    qreal x = rect.left() + (rect.width() - ink.width() * squeeze) / 2;
    if (alignment & Qt::AlignLeft) x = rect.left();
    if (alignment & Qt::AlignRight) x = rect.left() + rect.width() - ink.width() * squeeze;
    qreal y = rect.top() + (rect.height() - ink.height()) / 2;
    if (alignment & Qt::AlignTop) y = rect.top();
    if (alignment & Qt::AlignBottom) y = rect.top() + rect.height() - ink.height();
    // Backs off the ink's offset from the pen. Ink whose top is 12 above the baseline, and whose
    // top should land at 5, gets its pen at y 17.
    return {x - ink.left() * squeeze, y - ink.top()};
}

}  // namespace

GlyphTexts::Face& GlyphTexts::FaceOf(const QFont& font) {
    for (const auto& face : faces_)
        if (face->font == font) return *face;
    // Faces are held by pointer so each keeps its address when faces_ grows; batches point at
    // them.
    auto face = std::make_unique<Face>();
    face->font = font;
    face->raw = QRawFont::fromFont(font);
    faces_.push_back(std::move(face));
    return *faces_.back();
}

GlyphTexts::Batch& GlyphTexts::BatchOf(const Face& face, const QColor& colour) {
    for (Batch& b : batches_)
        if (b.face == &face && b.colour == colour) return b;
    batches_.push_back(Batch{&face, colour, {}, {}});
    return batches_.back();
}

QRectF GlyphTexts::InkOf(const QFont& font, const QString& text) {
    const QRawFont raw = QRawFont::fromFont(font);
    const QVector<quint32> indexes = raw.isValid() ? raw.glyphIndexesForString(text) : QVector<quint32>{};
    // Falls back to the metrics' bounding box when the raw font is invalid, when the glyph count
    // differs from the character count, or when a glyph is missing (index 0).
    if (indexes.size() != text.size() || indexes.contains(0)) return QFontMetricsF(font).tightBoundingRect(text);
    const QVector<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
    QRectF ink;
    qreal x = 0;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const QRectF glyph = raw.pathForGlyph(indexes[i]).boundingRect();
        if (!glyph.isEmpty()) ink |= glyph.translated(x, 0);
        x += i < advances.size() ? advances[i].x() : 0;
    }
    return ink;
}

QRectF GlyphTexts::DrawFitted(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour,
                              int alignment, const QString& text) {
    const QRectF ink = InkOf(font, text);
    if (ink.isEmpty()) return {};
    // The text is never widened: ink 40 wide in a rectangle 30 wide gives 0.75, and narrower ink
    // stays at 1.
    const qreal squeeze = std::min<qreal>(1, rect.width() / ink.width());
    const QPointF pen = PenFor(rect, ink, alignment, squeeze);
    painter.save();
    painter.translate(pen);
    painter.scale(squeeze, 1);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
    return {pen.x() + ink.left() * squeeze, pen.y() + ink.top(), ink.width() * squeeze, ink.height()};
}

void GlyphTexts::Add(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour, int alignment,
                     const QString& text) {
    if (text.isEmpty() || rect.isEmpty()) return;
    Face& face = FaceOf(font);
    const auto direct = [&] {
        Log(rect, DrawFitted(painter, rect, font, colour, alignment, text), text);
    };
    line_.clear();
    QRectF ink;
    qreal x = 0;
    for (const QChar c : text) {
        auto glyph = face.glyphs.constFind(c);
        if (glyph == face.glyphs.constEnd()) {
            const QVector<quint32> index =
                face.raw.isValid() ? face.raw.glyphIndexesForString(QString(c)) : QVector<quint32>{};
            // One missing glyph sends the whole text to the text engine; the glyphs cached so far
            // stay cached.
            if (index.size() != 1 || index[0] == 0) return direct();
            const QVector<QPointF> advance = face.raw.advancesForGlyphIndexes(index);
            glyph = face.glyphs.insert(
                c, Glyph{index[0], advance.isEmpty() ? 0 : advance[0].x(), face.raw.pathForGlyph(index[0]).boundingRect()});
        }
        if (!glyph->ink.isEmpty()) ink |= glyph->ink.translated(x, 0);
        line_.push_back(*glyph);
        x += glyph->advance;
    }
    // A text made only of blank glyphs, such as spaces, is neither drawn nor logged.
    if (ink.isEmpty()) return;
    if (ink.width() > rect.width()) return direct();

    const QPointF pen = PenFor(rect, ink, alignment, 1);
    Batch& batch = BatchOf(face, colour);
    qreal at = pen.x();
    for (const Glyph& glyph : line_) {
        batch.indexes.push_back(glyph.index);
        batch.positions.push_back(QPointF(at, pen.y()));
        at += glyph.advance;
    }
    Log(rect, ink.translated(pen), text);
}

void GlyphTexts::Flush(QPainter& painter) {
    for (const Batch& b : batches_) {
        QGlyphRun run;
        run.setRawFont(b.face->raw);
        run.setGlyphIndexes(b.indexes);
        run.setPositions(b.positions);
        painter.setPen(b.colour);
        // The positions are already in picture coordinates, so the run is drawn at the origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    batches_.clear();
}

}  // namespace zx
