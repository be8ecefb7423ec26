#pragma once
// Fonts for texts that are read from the operator's seat, two metres from the screen: the largest
// font, up to the one asked for, in which a text's ink fits its box, or none when that font
// would be too small to read there (digits under 7 px high or under 3.2 px wide). A cell too small
// for a legible reading shows its colour only.

#include <QFont>
#include <QSizeF>
#include <QString>
#include <optional>

namespace zx {

class TextFit {
public:
    static constexpr double kMinInkHeight = 7;
    static constexpr double kMinCharAdvance = 3.2;

    // `widest`: the widest text the font will carry in the box (e.g. "00000" for a reading).
    static std::optional<QFont> Fit(const QFont& wanted, const QString& widest, const QSizeF& box);
};

}  // namespace zx
