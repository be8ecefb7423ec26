#pragma once
// Where a test record is asked for (the UM_RECORD_RESULT message): by a product placement on
// the acquisition thread, by a scanner trigger on the scanner's thread. The call returns when
// the record has been handled (written, filtered out or failed).

#include <cstdint>
#include <string_view>

namespace zx {

// UM_RECORD_RESULT (WM_USER + 300).
inline constexpr std::uint32_t UM_RECORD_RESULT = 0x52C;
// Trigger code of a record asked for by a product placement.
inline constexpr std::uint32_t kPlacementTrigger = 0x800;
// Trigger code of a record asked for by a product taken away before its verdict settled (a panel
// whose verdict kept flipping): such a panel is not a good panel, so it is recorded as "FAIL",
// whatever the grid's verdict was at that moment.
inline constexpr std::uint32_t kUnsettledPlacementTrigger = 0x1800;

class RecordRequester {
  public:
    virtual ~RecordRequester() = default;
    // `scannerCode`: the code read by the scanner, empty when there is none (placement).
    // `trigger`: who asked; informational only, except kUnsettledPlacementTrigger.
    virtual void RequestRecord(std::string_view scannerCode, std::uint32_t trigger) = 0;
};

}  // namespace zx
