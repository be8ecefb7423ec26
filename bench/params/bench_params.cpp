// Saving and loading the parameter file of a full-size panel type (52 × 32 nodes) with 100
// samples: the time of each, the file's size, and the most heap either holds at once beyond
// what was held before (every allocation of the program is counted).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "params/FileReplace.h"
#include "params/ParameterFile.h"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void Count(void* p) {
    const std::size_t live = g_live += ::malloc_usable_size(p);
    std::size_t peak = g_peak;
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    Count(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_live -= ::malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr int kSamples = 100;
constexpr int kY = 52;
constexpr int kX = 32;

zx::ParameterSet FullSizePanelType() {
    zx::ParameterSet set;
    set.panel = {0, 0, kX, kY, 96, 1, 33000, 27000};
    set.adjacentPercent.resize(boost::extents[kY][kX]);
    zx::SampleLimitSet& s = set.sampleLimits;
    s.samples.resize(boost::extents[kSamples][kY][kX]);
    for (zx::ParameterMatrix* m : {&set.adjacentPercent, &s.average, &s.upper, &s.lower})
        m->resize(boost::extents[kY][kX]);
    s.sampleList.resize(boost::extents[kSamples + 1][9]);
    s.parameterList.resize(boost::extents[3][8]);
    std::int32_t v = 25000;
    for (std::size_t i = 0; i < s.samples.num_elements(); ++i)
        s.samples.data()[i] = v + static_cast<int>(i % 3001);
    for (std::size_t i = 0; i < kY * kX; ++i) {
        set.adjacentPercent.data()[i] = 1000;
        s.average.data()[i] = 26500;
        s.upper.data()[i] = 29150;
        s.lower.data()[i] = 23850;
    }
    return set;
}

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zx-bench-params-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// The peak of the heap above what was live when the measured work began, in MiB.
class PeakHeap {
public:
    PeakHeap() : base_(g_live) { g_peak = base_; }
    double MiB() const { return static_cast<double>(g_peak - base_) / (1024.0 * 1024.0); }

private:
    std::size_t base_;
};

// The whole save as the command does it: the text, then the file replaced through a synced
// temporary file.
void BM_SaveParameterFile(benchmark::State& state) {
    const zx::ParameterSet set = FullSizePanelType();
    const Folder folder;
    const std::filesystem::path file = folder.path / "panel.xml";
    double peak = 0;
    for (auto _ : state) {
        const PeakHeap heap;
        if (zx::ReplaceFile(file, zx::ParameterFileText(set))) state.SkipWithError("save failed");
        peak = std::max(peak, heap.MiB());
    }
    state.counters["peak_MiB"] = peak;
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveParameterFile)->Unit(benchmark::kMillisecond);

// The whole read and check of the file, as a load does it before anything is applied.
void BM_LoadParameterFile(benchmark::State& state) {
    const Folder folder;
    const std::filesystem::path file = folder.path / "panel.xml";
    if (zx::ReplaceFile(file, zx::ParameterFileText(FullSizePanelType()))) state.SkipWithError("save failed");
    double peak = 0;
    for (auto _ : state) {
        const PeakHeap heap;
        const zx::ParameterFileRead read = zx::ReadParameterFile(file);
        if (read.status != zx::ParameterFileRead::Status::Ok) state.SkipWithError(read.problem.c_str());
        benchmark::DoNotOptimize(read.contents.set.sampleLimits.samples.data());
        peak = std::max(peak, heap.MiB());
    }
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_LoadParameterFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
