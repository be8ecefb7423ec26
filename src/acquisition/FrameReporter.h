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
    // Whether a frame of this placement value has a product on the fixture. Asked while the
    // frame is judged, so that its picture shows the same as its report.
    virtual bool ProductPresent(std::int32_t placementValue) const = 0;
    // The controller is lost: nothing on the fixture is judged until it is back, and what lies
    // there then may be another product. The placement ends as if the product had been taken
    // away, and the result output goes off. Called under the frame lock, between passes.
    virtual void ControllerLost() = 0;
    // The station stops: the result output goes off, so that nothing sounds after it.
    virtual void StationStopping() = 0;
};

}  // namespace zx
