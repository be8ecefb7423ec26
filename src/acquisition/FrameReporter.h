#pragma once
// The last step of every frame: what the station does with a judged frame (buzzer output,
// placement, record request). Runs on the acquisition thread while it holds the frame lock.
// Never called for a frame that could not be read: that frame has no verdict and no placement
// value, so outputs, placement and records stay as they are.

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
