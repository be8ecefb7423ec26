/*
 * Picks where device changes come from. A simulated run gets a SimHotplugSource driven by a
 * HotplugTimeline of the scenario's hotplug times; any other run gets a udev monitor limited to
 * the controller's and the bridge's USB ids. PlayTimeline polls that timeline from a Qt timer, and
 * Stop, which the destructor also runs, halts the timer.
 */
#include "app/devices/WindowHotplug.h"

#include <QTimer>
#include <chrono>

#include "app/devices/StationDevices.h"
#include "device/backend/UdevHotplugMonitor.h"
#include "device/bridge/BridgeProtocol.h"
#include "device/controller/ControllerUsbIds.h"
#include "sim/backend/HotplugTimeline.h"
#include "sim/backend/SimHotplugSource.h"

namespace zx {

namespace {
constexpr int kTimelineTickMs = 5;  // how often a simulated run's hotplug times are looked at
}  // namespace

WindowHotplug::WindowHotplug(StationDevices& devices) {
    if (SimulatedDevices* simulated = devices.Simulated()) {
        auto source = std::make_unique<SimHotplugSource>();
        timeline_ = std::make_unique<HotplugTimeline>(simulated->Controller(), simulated->Bridge(), *source,
                                                      simulated->Scenario().hotplug);
        // Only ownership moves here; the timeline keeps referring to the same source object.
        source_ = std::move(source);
    } else {
        source_ = std::make_unique<UdevHotplugMonitor>(std::vector<UsbDeviceId>{
            {kMaxTouchVendorId, kMaxTouchProductId}, {bridge::kVendorId, bridge::kProductId}});
    }
}

WindowHotplug::~WindowHotplug() {
    Stop();
}

void WindowHotplug::PlayTimeline(QObject* owner) {
    // On hardware, or once every time has run, no timer is made and Stop does nothing.
    if (!timeline_ || timeline_->Finished()) return;
    timer_ = new QTimer(owner);
    const auto start = std::chrono::steady_clock::now();
    QObject::connect(timer_, &QTimer::timeout, owner, [this, start] {
        // Seconds since playing began, as a fraction: a second and a quarter in gives 1.25.
        timeline_->RunNextDue(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (timeline_->Finished()) timer_->stop();
    });
    timer_->start(kTimelineTickMs);
}

void WindowHotplug::Stop() {
    if (timer_ != nullptr) timer_->stop();
}

}  // namespace zx
