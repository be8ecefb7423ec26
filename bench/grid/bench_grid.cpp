// Hot paths of the grid engine: EvaluateFrame + Recolour of a 52 × 32 grid with threshold,
// sample and adjacent tests and every screen limit on (target ≤ 20 µs median per frame);
// GetAreaStatsEx; SetSize.
#include <benchmark/benchmark.h>

#include <random>

#include "grid/ColorGrid.h"

namespace {

using namespace zx::grid;

constexpr int kY = 52;
constexpr int kX = 32;

IntMatrix NoisyFrame(unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(23500.0, 300.0);
    IntMatrix m = MakeIntMatrix(kY, kX);
    for (std::size_t i = 0; i < m.num_elements(); ++i) m.data()[i] = static_cast<std::int32_t>(noise(rng));
    return m;
}

// The station's usual set-up with every test on: panel group over the whole matrix, a key
// row, a few masked nodes, thresholds, per-node sample limits, 10 % adjacent limits and all
// screen limits (with the discard rule) shown.
void Configure(CColorGrid& grid) {
    grid.SetSize(kY, kX);
    grid.LayOut({0, 0, 1920, 1050});
    grid.AddGroup(0, 0, kX, kY - 2, 0);
    grid.ApplyGroup(0, true);
    grid.AddGroup(0, kY - 2, kX, 2, 1);
    grid.ApplyGroup(1, true);
    grid.ApplyStatus(kY - 2, 0, kY - 1, kX - 1, NS_KEY, 0, OP_ASSIGN);
    grid.ApplyStatusAt(NS_MASK, 5, 5, OP_ASSIGN);
    grid.ApplyStatusAt(NS_MASK, 20, 7, OP_ASSIGN);
    grid.SetPanelThresholds(19000, 28000);
    grid.SetKeyThresholds(19000, 28000);
    grid.SetSampleUpper([] {
        IntMatrix m = MakeIntMatrix(kY, kX);
        std::fill_n(m.data(), m.num_elements(), 25000);
        return m;
    }());
    grid.SetSampleLower([] {
        IntMatrix m = MakeIntMatrix(kY, kX);
        std::fill_n(m.data(), m.num_elements(), 22000);
        return m;
    }());
    grid.SetAllAdjacentPercent(1000);
    grid.SetTestMode(TM_THRESHOLD | TM_SAMPLE | TM_ADJACENT);
    ScreenLimits l;
    l.ViewMode = 7;
    l.ScreenThresholdEnable = 1;
    l.RawdataMax = 27000;
    l.RawdataMaxEnable = 1;
    l.RawdataMin = 20000;
    l.RawdataMinEnable = 1;
    l.RawdataRange = 3000;
    l.RawdataRangeEnable = 1;
    l.RawdataVariance = 1000;
    l.RawdataVarianceEnable = 1;
    l.RawdataRangeDiscardVariance = 500;
    l.RawdataRangeDiscardVarianceEnable = 1;
    grid.SetScreenLimits(l);
    grid.ChangeCheckMask(CHK_ALL, 0);
    grid.ChangeResultFlags(RF_ACTIVE, 0);
}

// EvaluateFrame ends with Recolour, so one call is the whole per-frame grid work.
void BM_EvaluateFrame_52x32_AllTests(benchmark::State& state) {
    CColorGrid grid;
    Configure(grid);
    const IntMatrix frames[2] = {NoisyFrame(1), NoisyFrame(2)};
    int i = 0;
    for (auto _ : state) {
        grid.EvaluateFrame(frames[i ^= 1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateFrame_52x32_AllTests)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The same with the threshold test only and no screen limits: the floor of the node loop.
void BM_EvaluateFrame_52x32_ThresholdOnly(benchmark::State& state) {
    CColorGrid grid;
    Configure(grid);
    grid.SetTestMode(TM_THRESHOLD);
    grid.SetScreenThresholdEnable(0);
    const IntMatrix frames[2] = {NoisyFrame(1), NoisyFrame(2)};
    int i = 0;
    for (auto _ : state) {
        grid.EvaluateFrame(frames[i ^= 1]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluateFrame_52x32_ThresholdOnly)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The acquisition step's grid side as one locked unit: flags, thresholds, EvaluateFrame,
// short clearing and marking, statistics text, group-0 statistics for the placement value.
void BM_AcquisitionGridStep_52x32(benchmark::State& state) {
    CColorGrid grid;
    Configure(grid);
    const IntMatrix frames[2] = {NoisyFrame(3), NoisyFrame(4)};
    int i = 0;
    for (auto _ : state) {
        auto guard = grid.Lock();
        grid.ChangeCheckMask(CHK_ALL, 0);
        grid.ChangeResultFlags(RF_ACTIVE, 0);
        grid.SetPanelThresholds(19000, 28000);
        grid.SetKeyThresholds(19000, 28000);
        grid.EvaluateFrame(frames[i ^= 1]);
        grid.ApplyStatusAll(NS_SHORT_ANY, OP_CLEAR);
        grid.MarkShorts(0, 0, 0);
        benchmark::DoNotOptimize(grid.GetStatisticText());
        benchmark::DoNotOptimize(grid.GetAreaStatistics(0));
    }
}
BENCHMARK(BM_AcquisitionGridStep_52x32)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_Recolour_52x32(benchmark::State& state) {
    CColorGrid grid;
    Configure(grid);
    grid.EvaluateFrame(NoisyFrame(5));
    for (auto _ : state) {
        grid.Recolour();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Recolour_52x32)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_GetAreaStatsEx_52x32(benchmark::State& state) {
    CColorGrid grid;
    Configure(grid);
    grid.EvaluateFrame(NoisyFrame(6));
    std::int32_t max = 0, min = 0, avg = 0, spread = 0;
    for (auto _ : state) {
        grid.GetAreaStatsEx(max, min, avg, spread, 0);
        benchmark::DoNotOptimize(spread);
    }
}
BENCHMARK(BM_GetAreaStatsEx_52x32)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_SetSize_52x32(benchmark::State& state) {
    CColorGrid grid;
    Configure(grid);
    int i = 0;
    for (auto _ : state) {
        // Alternate so that every call really resizes (and keeps the adjacent limits).
        grid.SetSize((i ^= 1) ? kY : kY - 1, kX);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetSize_52x32)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
