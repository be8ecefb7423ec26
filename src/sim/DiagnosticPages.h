#pragma once
// The pages the debug-diagnostic object T37 shows for the mutual-capacitance modes 0x10
// (deltas) and 0x11 (references). Byte 0 is the mode, byte 1 the page number, then 16-bit
// little-endian node values. The nodes form a table of X rows by Y columns; a page carries
// the next values of that table row by row. One controller family (0xA0, variant 0) instead
// shows 27 X lines in three passes of eight pages, each pass a window of Y / 3 columns.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "sim/ControllerRegisterMap.h"

namespace zx::sim {

class DiagnosticPages {
public:
    static constexpr std::uint8_t kDeltaMode = 0x10;
    static constexpr std::uint8_t kReferenceMode = 0x11;

    // Starts a page walk over this snapshot of node values (value of X line x, Y line y).
    void start(std::uint8_t mode, const ControllerIdentity& identity, std::function<std::uint16_t(int x, int y)> node);
    // Moves to the next page; false when no walk has been started.
    bool next();
    // Writes the current page (mode, number, values) into the object's memory.
    void fill(std::span<std::uint8_t> page) const;

    static bool isMode(std::uint8_t mode) { return mode == kDeltaMode || mode == kReferenceMode; }

private:
    std::uint8_t mode_ = 0;
    int page_ = -1;
    int xLines_ = 0;
    int yLines_ = 0;
    int pagesPerPass_ = 0;  // 0: one pass over all columns
    std::vector<std::uint16_t> nodes_;  // x × y, index x × yLines + y
};

}  // namespace zx::sim
