#include "app/gridview/ReadingLayout.h"

#include "app/gridview/GdiFont.h"
#include "app/gridview/TextFit.h"
#include "grid/GridTypes.h"

namespace zx {

namespace {

const QString kNarrow = QStringLiteral("Arial Narrow");
const QString kWidestReading = QStringLiteral("00000");
const QString kWidestPercent = QStringLiteral("100%");

std::optional<ReadingLayout::Slot> Fitted(const QFont& wanted, const QString& widest, const QRect& box,
                                          int alignment) {
    if (box.isEmpty()) return std::nullopt;
    const std::optional<QFont> font = TextFit::Fit(wanted, widest, QSizeF(box.size()));
    if (!font) return std::nullopt;
    return ReadingLayout::Slot{box, *font, alignment};
}

}  // namespace

ReadingLayout::ReadingLayout(QSize inside, std::uint32_t testMode) {
    const int uw = inside.width();
    const int uh = inside.height();
    const int cw = static_cast<int>(uw / 6.5);
    if (cw < 2 || uh < 12) return;
    const bool difference = testMode & grid::TM_DIFFERENCE;
    const bool sample = testMode & grid::TM_SAMPLE;
    const bool adjacent = testMode & grid::TM_ADJACENT;
    split_ = !difference && (sample || adjacent);
    if (!split_) {
        value_ = Fitted(GdiFont::Make(kNarrow, uh, cw, GdiFont::kThin), kWidestReading, QRect(0, 0, uw, uh),
                        Qt::AlignCenter);
        return;
    }
    // Three rows with a pixel between them; the limits and the percentage are as tall as the
    // reading where the row allows (a third of its font would not be readable).
    const QFont wanted = GdiFont::Make(kNarrow, uh / 2, cw, GdiFont::kThin);
    const int row = uh / 3 - 1;
    const QRect top(0, 0, uw, row);
    const QRect middle(0, (uh - row) / 2, uw, row);
    const QRect bottom(0, uh - row, uw, row);
    value_ = Fitted(wanted, kWidestReading, middle, Qt::AlignCenter);
    if (!value_) return;
    if (sample && !adjacent) {
        upper_ = Fitted(wanted, kWidestReading, top, Qt::AlignTop | Qt::AlignHCenter);
        lower_ = Fitted(wanted, kWidestReading, bottom, Qt::AlignBottom | Qt::AlignHCenter);
    } else if (adjacent && !sample) {
        percent_ = Fitted(wanted, kWidestPercent, bottom, Qt::AlignBottom | Qt::AlignRight);
    } else {
        // The lower limit and the percentage share the bottom row: five digits and "100%" at most.
        const int left = uw * 3 / 5 - 1;
        upper_ = Fitted(wanted, kWidestReading, top, Qt::AlignTop | Qt::AlignLeft);
        lower_ = Fitted(wanted, kWidestReading, QRect(0, uh - row, left, row), Qt::AlignBottom | Qt::AlignLeft);
        percent_ = Fitted(wanted, kWidestPercent, QRect(left + 1, uh - row, uw - left - 1, row),
                          Qt::AlignBottom | Qt::AlignRight);
    }
}

}  // namespace zx
