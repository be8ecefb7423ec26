/*
 * RecordingView turns each start-up view call into a "kind:detail" text under a mutex and wakes
 * any waiter. SimulatedStation builds the scenario's virtual devices in a temporary folder, then a
 * Station wired to those devices and to a RecordingView. Tests read or wait on the recorded calls
 * while the start-up thread adds them.
 */
#pragma once
// A station on the virtual devices of a scenario, in a temporary folder, with the start-up's
// view calls recorded.

#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/Station.h"
#include "app/devices/SimulatedDevices.h"
#include "device/controller/ControllerDevice.h"

namespace zx::test {

class RecordingView : public StartupView {
public:
    void ConfigurationRefused(const std::string& message) override { Note("refused:" + message); }
    void ConnectionReady(const ControllerDevice& device) override { Note("ready:" + device.VersionText()); }
    void SettingsLoaded(const StationSettings&, const PlacementSettings& placement) override {
        Note("settings:" + std::to_string(placement.Trigger));
    }
    void RepaintGrid() override { Note("repaint"); }

    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits until any recorded call begins with prefix, since rfind at position 0 tests for a
    // prefix. It returns false when limit passes first; the predicate is checked with the lock
    // held.
    bool WaitFor(const std::string& prefix, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (const auto& c : calls_) {
                if (c.rfind(prefix, 0) == 0) return true;
            }
            return false;
        });
    }

private:
    // The lock is released before notify_all, so woken waiters do not block on it at once.
    void Note(std::string call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
};

// Zero latency unless the scenario asks for the timing model.
inline sim::Scenario FastScenario() {
    sim::Scenario scenario;
    scenario.reportIntervalUs = 0;
    scenario.noise = 0;
    return scenario;
}

class SimulatedStation {
public:
    // With no argument the station runs the FastScenario.
    explicit SimulatedStation(const sim::Scenario& scenario = FastScenario())
        : devices(scenario, folder.path().toStdString()),
          station(devices.Usb(), devices.Hid(), CRegEditClass(devices.StoreFile()), view) {}

    // The members are built in declaration order. devices reads folder's path, and station needs
    // devices and view, so this order must stay.
    QTemporaryDir folder;
    SimulatedDevices devices;
    RecordingView view;
    Station station;
};

}  // namespace zx::test
