#pragma once
// Where the texts of a node cell go and in which fonts: the reading alone fills the cell; with
// the sample or the adjacent test the cell is three rows, the reading in the middle one, the
// limits and the percentage in the top and bottom ones, each as large as its row allows. A text
// that would be too small to read from the operator's seat is left out (the cell shows its
// colour; the tooltip gives the figures).

#include <QFont>
#include <QRect>
#include <cstdint>
#include <optional>

namespace zx {

class ReadingLayout {
public:
    struct Slot {
        QRect box;  // relative to the cell's inside (the cell less 1 px on every side)
        QFont font;
        int alignment = 0;
    };

    // `inside`: the usable size of the smallest cell; `testMode`: the grid's TM_ bits.
    ReadingLayout(QSize inside, std::uint32_t testMode);

    bool Split() const { return split_; }
    const std::optional<Slot>& Value() const { return value_; }
    const std::optional<Slot>& Upper() const { return upper_; }
    const std::optional<Slot>& Lower() const { return lower_; }
    const std::optional<Slot>& Percent() const { return percent_; }

    static QRect Place(const QRect& cellInside, const Slot& slot) { return slot.box.translated(cellInside.topLeft()); }

private:
    bool split_ = false;
    std::optional<Slot> value_, upper_, lower_, percent_;
};

}  // namespace zx
