#pragma once
// Plays a simulated run's unplug and replug times (the scenario's hotplug list) on the virtual
// devices: a due step plugs or unplugs its device and raises the device changes a real one
// would. Its owner calls RunNextDue with the time since the station started, on the thread that
// handles device changes; the window and the headless run drive the same timeline.

#include <cstddef>
#include <vector>

#include "sim/VirtualController.h"
#include "sim/backend/SimHotplugSource.h"
#include "sim/bridge/VirtualBridge.h"
#include "sim/scenario/Scenario.h"

namespace zx {

class HotplugTimeline {
  public:
    // `steps` in the order they happen.
    HotplugTimeline(sim::VirtualController& controller, sim::VirtualBridge& bridge, SimHotplugSource& source,
                    std::vector<sim::HotplugStep> steps);

    // Plays the next step if it is due: one a call, because a controller arrival holds the
    // caller for its settle waits, and the caller looks at its own work (stop conditions,
    // window events) between steps however many are due.
    void RunNextDue(double elapsedSeconds);
    // Every step has been played.
    bool Finished() const { return next_ == steps_.size(); }

  private:
    sim::VirtualController& controller_;
    sim::VirtualBridge& bridge_;
    SimHotplugSource& source_;
    std::vector<sim::HotplugStep> steps_;
    std::size_t next_ = 0;
};

}  // namespace zx
