#include "app/gridview/GlyphTexts.h"

#include <QGlyphRun>

namespace zx {

GlyphTexts::Face& GlyphTexts::FaceOf(const QFont& font) {
    for (const auto& face : faces_)
        if (face->font == font) return *face;
    auto face = std::make_unique<Face>();
    face->font = font;
    face->raw = QRawFont::fromFont(font);
    face->stretch = font.stretch() > 0 ? font.stretch() / 100.0 : 1.0;
    face->ascent = face->raw.ascent();
    face->descent = face->raw.descent();
    faces_.push_back(std::move(face));
    return *faces_.back();
}

GlyphTexts::Batch& GlyphTexts::BatchOf(const Face& face, const QColor& colour) {
    for (Batch& b : batches_)
        if (b.face == &face && b.colour == colour) return b;
    batches_.push_back(Batch{&face, colour, {}, {}});
    return batches_.back();
}

void GlyphTexts::Add(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour, int alignment,
                     const QString& text) {
    if (text.isEmpty() || rect.isEmpty()) return;
    Face& face = FaceOf(font);
    const auto direct = [&] {
        painter.save();
        painter.setClipRect(rect);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(rect, alignment, text);
        painter.restore();
    };
    indexes_.resize(text.size());
    advances_.resize(text.size());
    qreal width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        auto glyph = face.glyphs.constFind(c);
        if (glyph == face.glyphs.constEnd()) {
            const QVector<quint32> index =
                face.raw.isValid() ? face.raw.glyphIndexesForString(QString(c)) : QVector<quint32>{};
            if (index.size() != 1 || index[0] == 0) return direct();
            const QVector<QPointF> advance = face.raw.advancesForGlyphIndexes(index);
            glyph = face.glyphs.insert(c, {index[0], advance.isEmpty() ? 0 : advance[0].x() * face.stretch});
        }
        indexes_[i] = glyph->first;
        advances_[i] = glyph->second;
        width += glyph->second;
    }
    const qreal height = face.ascent + face.descent;
    if (width > rect.width()) return direct();

    qreal x = rect.left();
    if (alignment & Qt::AlignHCenter) x += (rect.width() - width) / 2;
    else if (alignment & Qt::AlignRight) x += rect.width() - width;
    qreal top = rect.top();
    if (alignment & Qt::AlignVCenter) top += (rect.height() - height) / 2;
    else if (alignment & Qt::AlignBottom) top += rect.height() - height;
    const qreal baseline = top + face.ascent;

    Batch& batch = BatchOf(face, colour);
    for (qsizetype i = 0; i < text.size(); ++i) {
        batch.indexes.push_back(indexes_[i]);
        batch.positions.push_back(QPointF(x / face.stretch, baseline));
        x += advances_[i];
    }
}

void GlyphTexts::Flush(QPainter& painter) {
    for (const Batch& b : batches_) {
        QGlyphRun run;
        run.setRawFont(b.face->raw);
        run.setGlyphIndexes(b.indexes);
        run.setPositions(b.positions);
        painter.save();
        painter.scale(b.face->stretch, 1);
        painter.setPen(b.colour);
        painter.drawGlyphRun(QPointF(0, 0), run);
        painter.restore();
    }
    batches_.clear();
}

}  // namespace zx
