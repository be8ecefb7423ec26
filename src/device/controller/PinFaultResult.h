#pragma once
// The process-wide result of the last pin-fault report: written by the self-test's message
// handler, read by the acquisition to mark shorted lines. Cleared whenever a self-test message
// arrives.

#include <cstdint>

namespace zx {

struct PinFaultResult {
    std::uint8_t kind = 0;   // 1, 2 or 3 are the kinds the station marks
    std::uint8_t xLine = 0;  // X line + 1; 0 = none
    std::uint8_t yLine = 0;  // Y line + 1; 0 = none
    bool operator==(const PinFaultResult&) const = default;
};

void StorePinFault(const PinFaultResult& result);
PinFaultResult LastPinFault();

}  // namespace zx
