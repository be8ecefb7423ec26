// One acquisition pass (frame request, self test, judging, 10 ms wait, placement value) on the
// simulated station, with the default timing model (one IN report per millisecond) and with
// zero latency. Counters: the pass's device-bound time (IN reports × interval + the 10 ms
// wait) and the share of the pass the software adds on top.

#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <ctime>

#include "BenchStation.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void FramePass(benchmark::State& state, int reportIntervalUs) {
    zx::sim::Scenario scenario;
    scenario.reportIntervalUs = reportIntervalUs;
    zx::bench::BenchStation bench(scenario);
    if (!bench.Connect()) {
        state.SkipWithError("the simulated controller did not connect");
        return;
    }
    zx::Station& station = bench.Get();
    const std::uint64_t reportsBefore = bench.ControllerReports();
    const double cpuBefore = ThreadCpuSeconds();
    for (auto _ : state) station.Step().Run();
    const double passes = static_cast<double>(state.iterations());
    const double reports = static_cast<double>(bench.ControllerReports() - reportsBefore);
    const double boundMs = reports / passes * reportIntervalUs / 1000.0 + 10.0;
    state.counters["reports_per_pass"] = reports / passes;
    state.counters["bound_ms"] = boundMs;
    state.counters["cpu_ms_per_pass"] = (ThreadCpuSeconds() - cpuBefore) * 1000.0 / passes;
    station.Shutdown();
}

void BM_FramePassDefaultTiming(benchmark::State& state) {
    FramePass(state, 1000);
}
void BM_FramePassZeroLatency(benchmark::State& state) {
    FramePass(state, 0);
}

BENCHMARK(BM_FramePassDefaultTiming)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_FramePassZeroLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    // The virtual device keeps its 1 ms report interval with timed waits; the kernel's default
    // timer slack (50 µs a wait) would otherwise count as the station's own time. Set before any
    // thread starts, so that every thread inherits it.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
