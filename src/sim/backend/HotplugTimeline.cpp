/*
 * Plays the scenario's hotplug steps one per call: a due step switches its virtual device's
 * presence and then raises the matching arrival or removal through the hotplug source.
 */
#include "sim/backend/HotplugTimeline.h"

#include <utility>

namespace zx {

HotplugTimeline::HotplugTimeline(sim::VirtualController& controller, sim::VirtualBridge& bridge,
                                 SimHotplugSource& source, std::vector<sim::HotplugStep> steps)
    : controller_(controller), bridge_(bridge), source_(source), steps_(std::move(steps)) {}

void HotplugTimeline::RunNextDue(double elapsedSeconds) {
    // Finished() is checked first so steps_[next_] is never read past the end; a step at 1500 ms
    // becomes due once elapsedSeconds reaches 1.5.
    if (Finished() || steps_[next_].atMs > elapsedSeconds * 1000.0) return;
    const sim::HotplugStep& step = steps_[next_++];
    if (step.device == sim::HotplugStep::Device::Controller) {
        // Presence is set before the change is raised, so a handler that opens the device on
        // arrival finds it there.
        controller_.setPresent(step.plugged);
        source_.ControllerPlugged(step.plugged);
    } else {
        bridge_.setPresent(step.plugged);
        source_.BridgePlugged(step.plugged);
    }
}

}  // namespace zx
