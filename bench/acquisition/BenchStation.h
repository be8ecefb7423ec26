#pragma once
// A station on the in-process simulator for the acquisition benchmarks: a folder of its own, the
// virtual controller and bridge of a scenario, and a start-up view that shows nothing.

#include <QTemporaryDir>

#include "acquisition/Station.h"
#include "app/devices/SimulatedDevices.h"

namespace zx::bench {

class BenchStation {
  public:
    explicit BenchStation(const sim::Scenario& scenario);
    BenchStation(const BenchStation&) = delete;
    BenchStation& operator=(const BenchStation&) = delete;

    // Opens the controller link and the bridge and runs the connection initialisation on the
    // calling thread (no start-up chain, no acquisition): false when the controller did not
    // connect.
    bool Connect();

    SimulatedDevices& Devices() { return devices_; }
    Station& Get() { return station_; }
    // IN reports the virtual controller has handed to the host so far.
    std::uint64_t ControllerReports() { return devices_.Controller().inEndpoint().delivered(); }

  private:
    class QuietView : public StartupView {
      public:
        void ConfigurationRefused(const std::string&) override {}
        void ConnectionReady(const ControllerDevice&) override {}
        void SettingsLoaded(const StationSettings&, const PlacementSettings&) override {}
        void RepaintGrid() override {}
    };

    QTemporaryDir folder_;
    SimulatedDevices devices_;
    QuietView view_;
    Station station_;
};

}  // namespace zx::bench
