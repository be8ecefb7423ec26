// From a product put down to its stable verdict and the buzzer, on the simulated station with
// the default timing (one IN report per millisecond), the acquisition thread running and
// StableFrameCnt 3. The product has a node far below its lower threshold: its verdict is FAIL,
// and with the bridge's factory options (output enabled, not inverted) the buzzer sounds once
// the verdict is stable.
//
// Start: the frame that first carries the product (the virtual panel is read when the
// controller takes the start-stream command). End: the stable verdict (the reporter asks for
// the placement's record in the frame whose verdict is stable) and the bridge's result byte
// going to 1.
//
// Device bound: StableFrameCnt + 1 frame passes of the devices' own time. The passes' own time
// is taken from the simulator over the measured span: the controller's IN reports at one per
// millisecond (counted on its endpoint), the 10 ms wait of every pass, and the two 10 ms waits of
// the bridge write that switches the output; a pass of the span is their sum divided by the
// passes (StableFrameCnt + 1, counted as judged frames). Counters: the measured time as a ratio
// to that bound, for the buzzer and for the stable verdict (mean over the placements and the
// worst one), and a pass's own time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "BenchStation.h"
#include "device/bridge/BridgeProtocol.h"
#include "records/RecordRequester.h"
#include "records/ResultReporter.h"
#include "records/ScanBuffer.h"

namespace {

using namespace zx;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kProductLevel = 30000;
constexpr std::uint16_t kLowNode = 12000;
constexpr std::uint16_t kEmptyLevel = 3000;
constexpr std::chrono::milliseconds kPassWait{10};
constexpr std::chrono::milliseconds kOutputWrite = 2 * bridge::kResultOutputPause;
constexpr std::chrono::seconds kGiveUp{10};

// What the bench sees of one placement, from the threads it happens on.
class PlacementWatch : public RecordRequester {
  public:
    struct Mark {
        Clock::time_point at;
        std::uint64_t reports = 0;
        std::uint64_t frames = 0;
    };

    explicit PlacementWatch(bench::BenchStation& bench) : bench_(bench) {}

    // The virtual panel (the controller's request thread): the empty fixture or the product.
    sim::StreamFrame Frame() {
        std::lock_guard lock(mutex_);
        if (!placed_) return Uniform(kEmptyLevel);
        if (!carried_) carried_ = Now();
        sim::StreamFrame frame = Uniform(kProductLevel);
        frame[5 * kStreamYLines + 7] = kLowNode;
        return frame;
    }
    // The bridge's result byte changed (the acquisition thread).
    void BuzzerChanged(bool on) {
        std::lock_guard lock(mutex_);
        buzzerOn_ = on;
        if (on && placed_ && !buzzer_) buzzer_ = Now();
        changed_.notify_all();
    }
    // The reporter asks for the placement's record: its verdict is stable (acquisition thread).
    void RequestRecord(std::string_view, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        if (placed_ && !stable_) stable_ = Now();
        changed_.notify_all();
    }

    void Place(bool placed) {
        std::lock_guard lock(mutex_);
        placed_ = placed;
        carried_.reset();
        buzzer_.reset();
        stable_.reset();
    }
    // Waits until the buzzer is on and the verdict stable (true), or off (false).
    bool WaitFor(bool on) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGiveUp, [&] { return on ? buzzer_ && stable_ : !buzzerOn_; });
    }
    Mark CarriedAt() const { return Get(carried_); }
    Mark BuzzerAt() const { return Get(buzzer_); }
    Mark StableAt() const { return Get(stable_); }

  private:
    static sim::StreamFrame Uniform(std::uint16_t level) {
        sim::StreamFrame frame;
        frame.fill(level);
        return frame;
    }
    Mark Now() { return {Clock::now(), bench_.ControllerReports(), bench_.Get().Step().Frames()}; }
    Mark Get(const std::optional<Mark>& mark) const {
        std::lock_guard lock(mutex_);
        return *mark;
    }

    bench::BenchStation& bench_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool placed_ = false;
    bool buzzerOn_ = false;
    std::optional<Mark> carried_;
    std::optional<Mark> buzzer_;
    std::optional<Mark> stable_;
};

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

void BM_PlacementToStableBuzzer(benchmark::State& state) {
    sim::Scenario scenario;             // default timing: one IN report per millisecond
    const PlacementSettings placement;  // Trigger 28000, StableFrameCnt 3
    bench::BenchStation bench(scenario);
    PlacementWatch watch(bench);
    bench.Devices().Controller().panel().setSource([&watch] { return watch.Frame(); });
    bench.Devices().Bridge().setBuzzerObserver([&watch](bool on) { watch.BuzzerChanged(on); });
    if (!bench.Connect()) {
        state.SkipWithError("the simulated controller did not connect");
        return;
    }
    Station& station = bench.Get();
    ScanBuffer scans;
    ResultReporter reporter(station.Grid(), station.Bridge(), watch, scans, nullptr);
    reporter.ApplySettings(placement, ResultReporter::kConnectKeyboard);
    station.Step().SetReporter(&reporter);
    station.StartAcquisition();

    double buzzerRatios = 0, stableRatios = 0, worstBuzzer = 0, worstStable = 0, passMs = 0;
    for (auto _ : state) {
        // The fixture is empty and the buzzer off, as between two products.
        watch.Place(false);
        const std::uint64_t emptyFrom = station.Step().Frames();
        if (!watch.WaitFor(false)) {
            state.SkipWithError("the buzzer did not go off over the empty fixture");
            break;
        }
        while (station.Step().Frames() < emptyFrom + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        watch.Place(true);
        if (!watch.WaitFor(true)) {
            state.SkipWithError("the buzzer did not sound for the failing product");
            break;
        }
        const PlacementWatch::Mark carried = watch.CarriedAt();
        const PlacementWatch::Mark buzzer = watch.BuzzerAt();
        const PlacementWatch::Mark stable = watch.StableAt();
        const double passes = static_cast<double>(buzzer.frames - carried.frames);
        const double ownMs =
            static_cast<double>(buzzer.reports - carried.reports) * scenario.reportIntervalUs / 1000.0 +
            passes * static_cast<double>(kPassWait.count()) + static_cast<double>(kOutputWrite.count());
        const double boundMs = (placement.StableFrameCnt + 1) * ownMs / passes;
        const double buzzerRatio = Milliseconds(buzzer.at - carried.at) / boundMs;
        const double stableRatio = Milliseconds(stable.at - carried.at) / boundMs;
        state.SetIterationTime(std::chrono::duration<double>(buzzer.at - carried.at).count());
        buzzerRatios += buzzerRatio;
        stableRatios += stableRatio;
        worstBuzzer = std::max(worstBuzzer, buzzerRatio);
        worstStable = std::max(worstStable, stableRatio);
        passMs += ownMs / passes;
    }
    station.Shutdown();  // before the reporter and the watch go
    const double placements = static_cast<double>(state.iterations());
    state.counters["buzzer_ratio"] = buzzerRatios / placements;
    state.counters["buzzer_ratio_worst"] = worstBuzzer;
    state.counters["stable_ratio"] = stableRatios / placements;
    state.counters["stable_ratio_worst"] = worstStable;
    state.counters["pass_own_ms"] = passMs / placements;
}
BENCHMARK(BM_PlacementToStableBuzzer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
