#pragma once
// Reads node data page by page through the debug-diagnostic object T37: the mode (0x10 or 0x11,
// mutual-capacitance data) is written to the command processor's diagnostic byte, then 0x01
// (next page) for every further page; each command is taken when the byte reads 0 again.

#include <cstdint>
#include <vector>

#include "device/controller/ObjectProtocol.h"

namespace zx {

struct DiagnosticData {
    int x = 0;  // rows: X lines
    int y = 0;  // columns: Y lines
    std::vector<std::uint16_t> values;  // x × y, node index = row × y + column
};

class DiagnosticPageReader {
public:
    static constexpr std::uint8_t kDeltaMode = 0x10;
    static constexpr std::uint8_t kReferenceMode = 0x11;
    static constexpr std::uint8_t kNextPage = 0x01;
    static constexpr int kCommandPolls = 501;

    explicit DiagnosticPageReader(ObjectProtocol& protocol) : protocol_(protocol) {}

    // 0, 1 (unknown mode), 4 (a command was not taken), 9 (no T6 or no usable T37),
    // 25 (a page with the wrong mode or number, or more pages than can be numbered) or a
    // transport error.
    int Read(std::uint8_t mode, DiagnosticData& out);

private:
    struct Layout {
        int x = 0;
        int y = 0;
        int passes = 1;
        int pagesPerPass = 0;
        int window = 0;  // Y columns covered by one pass
    };
    Layout LayoutFor(const ControllerDevice& device, std::size_t valuesPerPage) const;
    int Command(std::uint8_t command);

    ObjectProtocol& protocol_;
};

}  // namespace zx
