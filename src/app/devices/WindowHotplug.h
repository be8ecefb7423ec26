#pragma once
// The device changes a window's run watches: udev on the station's hardware; on the simulator,
// the virtual devices' own source with the scenario's unplug and replug times, played on the
// window's thread (where udev's changes arrive too) and counted from when playing starts.

#include <QObject>
#include <memory>

#include "device/backend/HotplugSource.h"

class QTimer;

namespace zx {

class HotplugTimeline;
class StationDevices;

class WindowHotplug {
  public:
    explicit WindowHotplug(StationDevices& devices);
    ~WindowHotplug();
    WindowHotplug(const WindowHotplug&) = delete;
    WindowHotplug& operator=(const WindowHotplug&) = delete;

    HotplugSource& Source() { return *source_; }
    // Starts the scenario's times on `owner`'s thread; nothing to play on hardware.
    void PlayTimeline(QObject* owner);
    // No device changes from the timeline after this.
    void Stop();

  private:
    std::unique_ptr<HotplugSource> source_;
    std::unique_ptr<HotplugTimeline> timeline_;
    QTimer* timer_ = nullptr;  // a child of the owner
};

}  // namespace zx
