#pragma once
// The station's colour values (0x00BBGGRR) as Qt colours.

#include <QColor>

#include "grid/GridTypes.h"

namespace zx {

inline QColor ToQColor(grid::Colour c) {
    return QColor(grid::RedOf(c), grid::GreenOf(c), grid::BlueOf(c));
}

}  // namespace zx
