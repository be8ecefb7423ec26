// The cost of one test record on a 52 × 32 grid with every section on (the default settings):
// the whole request as a sender waits for it, and its parts. A record is flushed to the disk
// (its number reserved and flushed first), so the disk's flush time dominates: the counters give
// each as a share of one frame pass's device-bound time (56 IN reports at 1 ms and the 10 ms
// wait, see bench_acquisition), since the acquisition thread waits for the placement record.

#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "params/StationSettingsKeys.h"
#include "records/FileAppend.h"
#include "records/RecordFolderClaim.h"
#include "records/RecordBytes.h"
#include "records/RecordLog.h"
#include "records/RecordText.h"

namespace {

class SilentTone : public zx::RecordTone {
  public:
    void Sound() override {}
};

class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zx-bench-records-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

constexpr double kFramePassBoundMs = 56 + 10;

void ShareOfFramePass(benchmark::State& state, double seconds) {
    const double msEach = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms_each"] = msEach;
    state.counters["share_of_frame_pass"] = msEach / kFramePassBoundMs;
}

template <typename Work>
void Timed(benchmark::State& state, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    ShareOfFramePass(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void JudgedGrid(zx::grid::CColorGrid& grid) {
    grid.SetSize(52, 32);
    grid.SetTestMode(zx::grid::TM_THRESHOLD);
    grid.SetPanelThresholds(19000, 28000);
    grid.ChangeCheckMask(zx::grid::CHK_ALL, 0);
    grid.ChangeResultFlags(zx::grid::RF_ACTIVE, 0);
    zx::grid::IntMatrix frame = zx::grid::MakeIntMatrix(52, 32);
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 32; ++x) frame[y][x] = 23000 + y * 32 + x;
    grid.EvaluateFrame(frame);
    grid.UpdateVerdict();
}

// One UM_RECORD_RESULT as the sender waits for it (the tone is queued elsewhere, so silent here).
void BM_RecordRequest(benchmark::State& state) {
    Folder folder;
    zx::grid::CColorGrid grid;
    JudgedGrid(grid);
    zx::CRegEditClass store(QString::fromStdString((folder.path / "Zentrix2.ini").string()));
    SilentTone tone;
    zx::RecordLog log(grid, store, tone, nullptr);
    log.SetBaseFolder(folder.path);
    zx::ScannerSettings settings;
    settings.FilenameFormatString = state.range(0) ? "{测试计数}" : "one file";
    log.ApplySettings(settings);
    Timed(state, [&] { log.RequestRecord("1234567", 0); });
    state.SetLabel(state.range(0) ? "a new file per record" : "appending to one file");
}
BENCHMARK(BM_RecordRequest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building the record text and converting it to GBK with CR LF.
void BM_RecordBytes(benchmark::State& state) {
    zx::grid::CColorGrid grid;
    JudgedGrid(grid);
    const zx::RecordTextValues texts{"1234567", "PASS", "测试模式为上下限模式 ", grid.GetRawDataText()};
    const zx::ScannerSettings settings;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string record =
            zx::BuildRecordBytes(settings, texts, zx::LocalTime{2024, 1, 31, 8, 5, 9});
        bytes = record.size();
        benchmark::DoNotOptimize(record.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordBytes)->Unit(benchmark::kMicrosecond);

// Writing one record's bytes to the disk: appended to one file (written and flushed), or as a new
// file (written whole under a temporary name, flushed, linked, the folder flushed).
void BM_AppendRecord(benchmark::State& state) {
    Folder folder;
    const std::string bytes(10466, 'x');
    int n = 0;
    Timed(state, [&] {
        zx::AppendToFile(folder.path / (state.range(0) ? std::to_string(n++) + ".csv" : "log.csv"), bytes);
    });
    state.SetLabel(state.range(0) ? "a new file per record" : "appending to one file");
}
BENCHMARK(BM_AppendRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes appended without any flush: what a record cost before it was made durable.
void BM_AppendRecordUnflushed(benchmark::State& state) {
    Folder folder;
    const std::string bytes(10466, 'x');
    const std::string path = (folder.path / "log.csv").string();
    Timed(state, [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::close(fd);
    });
}
BENCHMARK(BM_AppendRecordUnflushed)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reserving the next record number in the record folder (one small write, flushed).
void BM_NumberReservation(benchmark::State& state) {
    Folder folder;
    zx::RecordFolderClaim claim;
    if (claim.Claim(folder.path)) {
        state.SkipWithError("the folder could not be claimed");
        return;
    }
    std::int64_t next = 0;
    Timed(state, [&] { claim.Reserve(++next); });
}
BENCHMARK(BM_NumberReservation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Storing the advanced counter in the settings store.
void BM_CounterStore(benchmark::State& state) {
    Folder folder;
    zx::CRegEditClass store(QString::fromStdString((folder.path / "Zentrix2.ini").string()));
    std::int32_t counter = 0;
    Timed(state, [&] { store.WriteDword(zx::kCounterKey, "CounterNum", ++counter); });
}
BENCHMARK(BM_CounterStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the raw-data text from the grid.
void BM_RawDataText(benchmark::State& state) {
    zx::grid::CColorGrid grid;
    JudgedGrid(grid);
    for (auto _ : state) benchmark::DoNotOptimize(grid.GetRawDataText());
}
BENCHMARK(BM_RawDataText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
