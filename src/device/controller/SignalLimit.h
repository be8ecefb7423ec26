#pragma once
// One instance's signal limits as exchanged with the settings code.

#include <cstdint>

namespace zx {

struct SignalLimit {
    std::int32_t instance = 0;  // counted from 1
    std::uint16_t upper = 0;
    std::uint16_t lower = 0;
    std::uint8_t enabled = 0;
    bool operator==(const SignalLimit&) const = default;
};

}  // namespace zx
