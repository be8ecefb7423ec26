/*
 * Shrinks a font until the ink of the widest text fits a box, taking pixel size off when the
 * height overshoots more and stretch when the width does. The font that fits is then rejected if
 * its ink is too short or its characters too narrow to read.
 */
#include "app/gridview/TextFit.h"

#include "app/gridview/GlyphTexts.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace zx {

namespace {

// The stretch a font is drawn with; a font without one is drawn at its face's own width.
int StretchOf(const QFont& font) {
    // A stretch of 0 means none is set; the stretch is then measured against stretch 100, so an
    // average width of 6 against 8 gives 75.
    if (font.stretch() > 0) return font.stretch();
    QFont normal = font;
    normal.setStretch(100);
    const qreal normalWidth = QFontMetricsF(normal).averageCharWidth();
    return normalWidth > 0 ? static_cast<int>(100 * QFontMetricsF(font).averageCharWidth() / normalWidth) : 100;
}

}  // namespace

std::optional<QFont> TextFit::Fit(const QFont& wanted, const QString& widest, const QSizeF& box) {
    if (widest.isEmpty() || box.width() <= 0 || box.height() <= 0) return std::nullopt;
    QFont font = wanted;
    // Each step fixes the larger overshoot; whole pixel sizes need a step or two more.
    for (int step = 0; step < 12; ++step) {
        const QFontMetricsF metrics(font);
        const QRectF ink = GlyphTexts::InkOf(font, widest);
        if (ink.isEmpty()) return std::nullopt;
        const qreal tall = ink.height() / box.height();
        const qreal wide = ink.width() / box.width();
        if (tall <= 1 && wide <= 1) {
            // The advance is averaged over the characters of the widest text.
            const qreal advance = metrics.horizontalAdvance(widest) / widest.size();
            if (ink.height() < kMinInkHeight || advance < kMinCharAdvance) return std::nullopt;
            return font;
        }
        if (tall >= wide) {
            // A font sized in points reports no pixel size, so its line height is used instead.
            const int size = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(std::lround(metrics.height()));
            // Taking the smaller with size - 1 ensures progress: size 20 with tall 1.25 gives 16,
            // and with tall 1.01 gives 19, not 20.
            const int smaller = std::min(size - 1, static_cast<int>(std::floor(size / tall)));
            if (smaller < 1) return std::nullopt;
            font.setPixelSize(smaller);
        } else {
            const int stretch = StretchOf(font);
            // As for size, stretch 100 with wide 1.25 gives 80.
            const int narrower = std::min(stretch - 1, static_cast<int>(std::floor(stretch / wide)));
            if (narrower < 1) return std::nullopt;
            font.setStretch(narrower);
        }
    }
    return std::nullopt;
}

}  // namespace zx
