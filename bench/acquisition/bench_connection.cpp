// From a controller's arrival to its first judged frame, on the simulated station with the
// default timing (one IN report per millisecond): the controller is unplugged, and once the
// station has marked it disconnected, plugged back in (the station has connected once before).
// Start: the arrival's device change. End: the first frame of the new connection handed to the
// reporter (judged, and past the pass's 10 ms wait).
//
// Device bound: what the devices and the prescribed waits take. The waits: 500 ms after the
// controller is opened, 500 ms after acquisition is stopped, 200 ms before the device
// initialisation reads the controller, and the first pass's 10 ms: 1210 ms. The reports: the
// controller's IN reports from the arrival to the end of that pass (counted on its endpoint) at
// one per millisecond — today 81: 10 for the start-up's reads (information block, object table,
// areas and limits) and 71 for the first frame pass (its stream and self test). The bound is
// 1291 ms. Counters: the measured time as a ratio to the bound (mean and worst), the reports.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "BenchStation.h"
#include "acquisition/DevicePresence.h"
#include "acquisition/FrameReporter.h"
#include "acquisition/PresenceView.h"
#include "app/headless/MainLoopQueue.h"
#include "sim/backend/SimHotplugSource.h"

namespace {

using namespace zx;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPrescribedWaits =
    2 * DevicePresence::kSettleWait + ConnectionStartup::kSettleDelay + FrameStep::kSettleWait;
constexpr std::chrono::seconds kGiveUp{10};

// The station's reporter and presence view: when the controller was marked disconnected and
// when the first frame after an arrival was judged.
class ConnectionWatch : public FrameReporter, public PresenceView {
  public:
    explicit ConnectionWatch(bench::BenchStation& bench) : bench_(bench) {}

    void ReportFrame(std::int32_t) override {
        std::lock_guard lock(mutex_);
        if (!arrivedAt_ || judgedAt_) return;
        judgedAt_ = Clock::now();
        reportsAtJudged_ = bench_.ControllerReports();
        changed_.notify_all();
    }
    bool ProductPresent(std::int32_t) const override { return true; }
    void ControllerLost() override {}
    void StationStopping() override {}

    void SetTitle(const std::string&) override {}
    void RepaintGrid() override {}
    void ShowDisconnectedStatus() override {
        std::lock_guard lock(mutex_);
        disconnected_ = true;
        changed_.notify_all();
    }
    void GreyDeviceMenus() override {}
    void ConnectionStarting() override {}
    void ShowWarning(const std::string&) override {}

    void Unplugged() {
        std::lock_guard lock(mutex_);
        disconnected_ = false;
        arrivedAt_.reset();
        judgedAt_.reset();
    }
    bool WaitDisconnected() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGiveUp, [&] { return disconnected_; });
    }
    void Arrives() {
        std::lock_guard lock(mutex_);
        reportsAtArrival_ = bench_.ControllerReports();
        arrivedAt_ = Clock::now();
    }
    bool WaitJudged() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGiveUp, [&] { return judgedAt_.has_value(); });
    }
    Clock::duration Span() const {
        std::lock_guard lock(mutex_);
        return *judgedAt_ - *arrivedAt_;
    }
    std::uint64_t Reports() const {
        std::lock_guard lock(mutex_);
        return reportsAtJudged_ - reportsAtArrival_;
    }

  private:
    bench::BenchStation& bench_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool disconnected_ = false;
    std::optional<Clock::time_point> arrivedAt_;
    std::optional<Clock::time_point> judgedAt_;
    std::uint64_t reportsAtArrival_ = 0;
    std::uint64_t reportsAtJudged_ = 0;
};

void BM_ArrivalToFirstJudgedFrame(benchmark::State& state) {
    sim::Scenario scenario;  // default timing: one IN report per millisecond
    bench::BenchStation bench(scenario);
    Station& station = bench.Get();
    sim::VirtualController& controller = bench.Devices().Controller();
    ConnectionWatch watch(bench);
    station.Step().SetReporter(&watch);
    MainLoopQueue windowThread;  // this thread stands for the window thread
    DevicePresence presence(
        station, watch, [&windowThread](std::function<void()> work) { windowThread.Post(std::move(work)); });
    SimHotplugSource hotplug;
    // The station's first connection: it also writes the defaults of every station setting its
    // new settings store lacks, which a station that has run before does not.
    watch.Arrives();
    if (presence.StartUp(hotplug) != 0 || !watch.WaitJudged()) {
        state.SkipWithError("the simulated controller did not connect");
        return;
    }

    double ratios = 0, worst = 0, reports = 0;
    for (auto _ : state) {
        watch.Unplugged();
        controller.setPresent(false);
        hotplug.ControllerPlugged(false);
        windowThread.RunPending();
        if (!watch.WaitDisconnected()) {
            state.SkipWithError("the unplugged controller was not marked disconnected");
            break;
        }
        controller.setPresent(true);
        watch.Arrives();
        hotplug.ControllerPlugged(true);  // the arrival's open and settle waits, on this thread
        if (!watch.WaitJudged()) {
            state.SkipWithError("no frame was judged after the controller arrived");
            break;
        }
        const double boundMs = static_cast<double>(watch.Reports()) * scenario.reportIntervalUs / 1000.0 +
                               static_cast<double>(kPrescribedWaits.count());
        const double ratio = std::chrono::duration<double, std::milli>(watch.Span()).count() / boundMs;
        state.SetIterationTime(std::chrono::duration<double>(watch.Span()).count());
        ratios += ratio;
        worst = std::max(worst, ratio);
        reports += static_cast<double>(watch.Reports());
    }
    presence.Shutdown();
    station.Shutdown();  // before the watch goes
    const double arrivals = static_cast<double>(state.iterations());
    state.counters["ratio"] = ratios / arrivals;
    state.counters["ratio_worst"] = worst;
    state.counters["reports"] = reports / arrivals;
}
BENCHMARK(BM_ArrivalToFirstJudgedFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

}  // namespace
