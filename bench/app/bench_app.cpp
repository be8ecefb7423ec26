// BM_PaintGrid: one whole picture of a judged 52 × 32 grid with its reading texts into a
// 1920 × 1080 image, the way the window paints it (grid lock held, fonts made per paint).
// BM_StationFrames: frames per second of a simulated station (1 ms per USB packet, as a real
// full-speed link), headless and with the window showing and repainting every frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <random>
#include <sstream>

#include "acquisition/Station.h"
#include "app/window/CZentrix2Dlg.h"
#include "app/gridview/GridPainter.h"
#include "app/headless/HeadlessStation.h"
#include "grid/ColorGrid.h"

namespace {

using namespace zx;

// Builds and judges the grid once outside the loop, so each iteration times only one full paint
// into the same image.
void BM_PaintGrid(benchmark::State& state) {
    grid::CColorGrid grid;
    grid.SetSize(52, 32);
    grid.SetPanelThresholds(27000, 33000);
    grid.SetScreenLimits(grid::ScreenLimits{.ViewMode = 1, .ScreenThresholdEnable = 1, .RawdataMax = 31000,
                                            .RawdataMaxEnable = 1});
    // Seed 1 keeps the readings, and so the drawn texts, the same in every run; they lie between
    // the 27000 and 33000 thresholds.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> reading(29900, 30100);
    grid::IntMatrix frame = grid::MakeIntMatrix(52, 32);
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 32; ++x) frame[y][x] = reading(random);
    // One node far below the 27000 lower threshold, so the painted grid also shows an out-of-range
    // reading.
    frame[7][5] = 12000;
    grid.SetResultFlags(grid::RF_ACTIVE);
    grid.EvaluateFrame(frame);
    grid.UpdateVerdict();
    grid.LayOut(grid::GridRect{0, 0, 1920, 1080});
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        // The guard is destroyed before the painter, so the lock is held for the whole paint.
        const auto guard = grid.Lock();
        GridPainter::Paint(painter, grid.Data(guard), GridPaintState{});
    }
    benchmark::DoNotOptimize(image.bits());
}
BENCHMARK(BM_PaintGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr double kRunSeconds = 3.0;

// Runs the headless station for kRunSeconds into a string and returns the fps of the last summary
// event among its output lines, or 0 when none appears.
double HeadlessFramesPerSecond(const StartupOptions& options) {
    StartupOptions run = options;
    run.headless = true;
    run.seconds = kRunSeconds;
    std::ostringstream out;
    RunHeadless(run, out);
    std::istringstream lines(out.str());
    double fps = 0;
    for (std::string line; std::getline(lines, line);) {
        // Parsing without exceptions turns a line that is not JSON into a discarded value, which
        // is_object rejects, so such lines are skipped.
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("event", "") == "summary") fps = event.value("fps", 0.0);
    }
    return fps;
}

double WindowFramesPerSecond(const StartupOptions& options) {
    CZentrix2Dlg window(options);
    window.resize(1920, 1080);
    window.show();
    QElapsedTimer clock;
    clock.start();
    std::uint64_t startFrames = 0;
    bool started = false;
    // Counting starts at the first frame and the clock restarts then, so start-up time is left
    // out; a null station or 60 s without that gives 0.
    while (clock.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        Station* station = window.GetStation();
        if (station == nullptr) break;
        if (!started && station->Step().Frames() > 0) {
            started = true;
            startFrames = station->Step().Frames();
            clock.restart();
        }
        if (started && clock.elapsed() >= kRunSeconds * 1000) {
            return static_cast<double>(station->Step().Frames() - startFrames) / (clock.elapsed() / 1000.0);
        }
    }
    return 0;
}

void BM_StationFrames(benchmark::State& state) {
    QTemporaryDir folder;
    StartupOptions options;
    options.simulate = true;
    options.simulationFolder = folder.path();
    for (auto _ : state) {
        const double fps = state.range(0) == 0 ? HeadlessFramesPerSecond(options) : WindowFramesPerSecond(options);
        // The nominal kRunSeconds is the iteration time; the measured rate is in the fps counter.
        // Range 0 is headless, 1 the window.
        state.SetIterationTime(kRunSeconds);
        state.counters["fps"] = fps;
    }
}
BENCHMARK(BM_StationFrames)->Arg(0)->Arg(1)->ArgName("window")->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // Keeps a platform already set in the environment and otherwise uses offscreen, so the window
    // benchmark needs no display; it must be set before QApplication is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
