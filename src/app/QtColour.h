#pragma once
// The station's colour values (0x00BBGGRR) as Qt colours.

#include <QColor>

#include "grid/GridTypes.h"

namespace zx {

inline QColor ToQColor(grid::Colour c, int alpha = 255) {
    return QColor(grid::RedOf(c), grid::GreenOf(c), grid::BlueOf(c), alpha);
}

inline grid::Colour FromQColor(const QColor& c) { return grid::MakeColour(c.red(), c.green(), c.blue()); }

}  // namespace zx
