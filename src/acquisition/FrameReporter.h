#pragma once
// The last step of every frame: what the station does with a judged frame (buzzer output,
// placement, record request). Runs on the acquisition thread while it holds the frame lock.

#include <cstdint>

namespace zx {

class FrameReporter {
public:
    virtual ~FrameReporter() = default;
    // `placementValue`: the integer average of the first group's unmasked nodes, −1 when no
    // node counts.
    virtual void ReportFrame(std::int32_t placementValue) = 0;
};

}  // namespace zx
