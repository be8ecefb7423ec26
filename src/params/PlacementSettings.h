#pragma once
// The placement trigger: a product counts as present while the placement value is at least
// Trigger, and a verdict counts as stable after StableFrameCnt frames.

#include <cstdint>

namespace zx {

struct PlacementSettings {
    std::int32_t Trigger = 28000;
    std::int32_t StableFrameCnt = 3;

    friend bool operator==(const PlacementSettings&, const PlacementSettings&) = default;
};

}  // namespace zx
