#pragma once
// Fonts given the way the station's drawing code has always given them: a cell height in pixels
// (ascent + descent) and an average character width in pixels, so that a reading fills its cell
// the same way whatever face fontconfig substitutes ("Arial Narrow" → Liberation Sans Narrow,
// Chinese glyphs from Noto CJK).

#include <QFont>
#include <QString>

namespace zx {

class GdiFont {
public:
    static constexpr int kThin = 100;    // the weight the grid texts ask for
    static constexpr int kNormal = 400;

    // `charWidth` 0 keeps the face's own proportions. Heights and widths below 1 count as 1.
    static QFont Make(const QString& family, int height, int charWidth, int weight);
};

}  // namespace zx
