/*
 * Collects six resource PNGs, 16 to 256 pixels, into one QIcon.
 */
#include "app/ApplicationIcon.h"

namespace zx {

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/zentrix2-%1.png").arg(size));
    return icon;
}

}  // namespace zx
