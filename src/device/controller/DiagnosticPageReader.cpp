/*
 * Pulls a full matrix of 16-bit node values through T37 pages. Read first checks that T6 and a
 * usable T37 exist. LayoutFor decides how many passes and pages the controller uses and which Y
 * columns each pass covers. Each page is then requested through Command, read from T37 and checked
 * for its mode and number before its values are placed into the x × y array.
 */
#include "device/controller/DiagnosticPageReader.h"

#include <array>

#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {

namespace {
constexpr std::size_t kPageHeader = 2;  // mode, page number
constexpr int kPageNumbers = 256;
// One controller family lays its 27 X lines out in three passes of eight pages.
constexpr std::uint8_t kThreePassFamily = 0xA0;
constexpr std::uint8_t kThreePassVariant = 0x00;
constexpr int kThreePassX = 27;
constexpr int kThreePassCount = 3;
constexpr int kThreePassPages = 8;
}  // namespace

DiagnosticPageReader::Layout DiagnosticPageReader::LayoutFor(const ControllerDevice& device,
                                                             std::size_t valuesPerPage) const {
    Layout layout;
    layout.y = device.MatrixY();
    if (device.Family() == kThreePassFamily && device.Variant() == kThreePassVariant) {
        layout.x = kThreePassX;
        layout.passes = kThreePassCount;
        layout.pagesPerPass = kThreePassPages;
        // Each pass covers a third of the Y columns, e.g. Y = 24 gives windows of 8 columns
        // starting at 0, 8 and 16.
        layout.window = layout.y / kThreePassCount;
        return layout;
    }
    layout.x = device.MatrixX();
    const std::size_t values = static_cast<std::size_t>(layout.x) * static_cast<std::size_t>(layout.y);
    // Rounded up: 130-byte pages hold 64 values, so a 16 × 14 matrix of 224 values needs 4 pages.
    layout.pagesPerPass = static_cast<int>((values + valuesPerPage - 1) / valuesPerPage);
    layout.window = layout.y;
    return layout;
}

// Writes the command and waits until the controller has taken it (the byte reads 0).
int DiagnosticPageReader::Command(std::uint8_t command) {
    const std::array<std::uint8_t, 1> value{command};
    if (const int rc = protocol_.WriteObject(object::T6, 0, object::kT6Diagnostic, value); rc != 0) return rc;
    std::array<std::uint8_t, 1> state{};
    // Polls back to back without sleeping, so the limit is a number of reads, not a time.
    for (int poll = 0; poll < kCommandPolls; ++poll) {
        if (const int rc = protocol_.ReadObject(object::T6, 0, object::kT6Diagnostic, state); rc != 0) return rc;
        if (state[0] == 0) return result::kOk;
    }
    return result::kTimeout;
}

int DiagnosticPageReader::Read(std::uint8_t mode, DiagnosticData& out) {
    out = {};
    const auto device = protocol_.Device();
    const int pageSize = protocol_.ObjectSize(object::T37);
    if (!device || protocol_.ObjectAddress(object::T6) == 0 || pageSize == 0) return result::kObjectMissing;
    if (pageSize < static_cast<int>(kPageHeader) + 2) return result::kObjectMissing;  // no room for a value
    if (mode != kDeltaMode && mode != kReferenceMode) return result::kBadArgument;

    const std::size_t valuesPerPage = (static_cast<std::size_t>(pageSize) - kPageHeader) / 2;
    const Layout layout = LayoutFor(*device, valuesPerPage);
    // Page numbers are compared with a single byte of the page, so at most 256 pages can be told
    // apart.
    if (layout.passes * layout.pagesPerPass > kPageNumbers) return result::kUnexpectedData;
    const std::size_t nodes = static_cast<std::size_t>(layout.x) * static_cast<std::size_t>(layout.y);
    std::vector<std::uint16_t> values(nodes, 0);
    std::vector<std::uint8_t> page(static_cast<std::size_t>(pageSize));

    for (int pass = 0; pass < layout.passes; ++pass) {
        std::size_t position = 0;  // within this pass's column window, row by row
        for (int p = 0; p < layout.pagesPerPass; ++p) {
            const int number = pass * layout.pagesPerPass + p;
            // Only the very first page of the whole read sends the mode. Every later page,
            // including the first page of a new pass, sends next-page.
            if (const int rc = Command(number == 0 ? mode : kNextPage); rc != 0) return rc;
            if (const int rc = protocol_.ReadObject(object::T37, 0, 0, page); rc != 0) return rc;
            // Guards against taking a stale or out-of-order page.
            if (page[0] != mode || page[1] != number) return result::kUnexpectedData;
            for (std::size_t v = 0; v < valuesPerPage && layout.window > 0; ++v, ++position) {
                const std::size_t row = position / static_cast<std::size_t>(layout.window);
                const std::size_t column = static_cast<std::size_t>(pass * layout.window) +
                                           position % static_cast<std::size_t>(layout.window);
                // E.g. window 8, Y 24, pass 1, position 10: row 1, column 8 + 2 = 10, index 24 +
                // 10 = 34.
                const std::size_t index = row * static_cast<std::size_t>(layout.y) + column;
                // The last page's trailing slots lie past the matrix and are skipped.
                if (row >= static_cast<std::size_t>(layout.x) || index >= nodes) break;
                const std::size_t at = kPageHeader + 2 * v;
                values[index] = static_cast<std::uint16_t>(page[at] | (page[at + 1] << 8));
            }
        }
    }
    out.x = layout.x;
    out.y = layout.y;
    out.values = std::move(values);
    return result::kOk;
}

}  // namespace zx
