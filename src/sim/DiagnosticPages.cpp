/*
 * Snapshots node values at start and then lays out one page of them at a time into the T37 memory.
 * page_ is -1 until the first start, and while it stays -1, next and fill do nothing. The default
 * layout walks the X × Y table row by row. The three-pass layout splits the Y columns into three
 * windows and walks each window over every X line.
 */
#include "sim/DiagnosticPages.h"

#include <algorithm>

namespace zx::sim {

namespace {
constexpr std::uint8_t kThreePassFamily = 0xA0;
constexpr std::uint8_t kThreePassVariant = 0x00;
constexpr int kThreePassX = 27;
constexpr int kPasses = 3;
constexpr int kPagesPerPass = 8;
constexpr std::size_t kHeader = 2;
}  // namespace

void DiagnosticPages::start(std::uint8_t mode, const ControllerIdentity& identity,
                            std::function<std::uint16_t(int x, int y)> node) {
    mode_ = mode;
    page_ = 0;
    // Only family 0xA0, variant 0 uses three passes; it then takes 27 X lines whatever matrixX
    // says.
    const bool threePass = identity.family == kThreePassFamily && identity.variant == kThreePassVariant;
    xLines_ = threePass ? kThreePassX : identity.matrixX;
    yLines_ = identity.matrixY;
    pagesPerPass_ = threePass ? kPagesPerPass : 0;
    // The values are read once here, so panel changes show only after the next start.
    nodes_.assign(static_cast<std::size_t>(xLines_) * static_cast<std::size_t>(yLines_), 0);
    for (int x = 0; x < xLines_; ++x) {
        for (int y = 0; y < yLines_; ++y) nodes_[static_cast<std::size_t>(x * yLines_ + y)] = node(x, y);
    }
}

bool DiagnosticPages::next() {
    if (page_ < 0) return false;
    ++page_;
    return true;
}

void DiagnosticPages::fill(std::span<std::uint8_t> page) const {
    if (page.size() < kHeader || page_ < 0) return;
    std::fill(page.begin(), page.end(), std::uint8_t{0});
    page[0] = mode_;
    page[1] = static_cast<std::uint8_t>(page_);
    // With the 130-byte T37 this is (130 − 2) / 2 = 64 values per page.
    const std::size_t perPage = (page.size() - kHeader) / 2;
    // Example with 52 Y lines: page 9 is pass 1, page 1 in that pass, and the window is 17
    // columns. Its first value is position 64, giving x = 3 and y = 17 + 13 = 30. From page 24 on,
    // pass is 3 or more, and the page carries only mode and number.
    const int pass = pagesPerPass_ > 0 ? page_ / pagesPerPass_ : 0;
    const int pageInPass = pagesPerPass_ > 0 ? page_ % pagesPerPass_ : page_;
    const int window = pagesPerPass_ > 0 ? yLines_ / kPasses : yLines_;
    if (window == 0 || pass >= (pagesPerPass_ > 0 ? kPasses : 1)) return;
    for (std::size_t v = 0; v < perPage; ++v) {
        const std::size_t position = static_cast<std::size_t>(pageInPass) * perPage + v;
        const std::size_t x = position / static_cast<std::size_t>(window);
        const std::size_t y = static_cast<std::size_t>(pass * window) + position % static_cast<std::size_t>(window);
        // Once the X lines run out, the remaining slots stay zero.
        if (x >= static_cast<std::size_t>(xLines_)) break;
        const std::uint16_t value = nodes_[x * static_cast<std::size_t>(yLines_) + y];
        page[kHeader + 2 * v] = static_cast<std::uint8_t>(value & 0xFF);
        page[kHeader + 2 * v + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

}  // namespace zx::sim
