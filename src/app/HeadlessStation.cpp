/*
 * Runs the station without a window, writing events as JSON lines until a stop signal, a refused
 * configuration, or the frame or time limit from the options. RunHeadless builds the devices,
 * gives the Station a HeadlessView as its startup view and a StationOutputs as its frame reporter,
 * opens bridge and controller, then polls every 5 ms. HeadlessView turns station callbacks into
 * events and forwards loaded settings to the outputs; g_signal is the one value the signal handler
 * writes.
 */
#include "app/HeadlessStation.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "acquisition/Station.h"
#include "app/JsonLineEvents.h"
#include "app/StationDevices.h"
#include "app/StationOutputs.h"
#include "device/controller/ControllerDevice.h"

namespace zx {

namespace {

// Written only by OnStopSignal and read by the polling loop; zero means no stop was asked for.
std::atomic<int> g_signal{0};

extern "C" void OnStopSignal(int signal) { g_signal = signal; }

class HeadlessView : public StartupView {
public:
    explicit HeadlessView(StationEvents& events) : events_(events) {}
    void SetOutputs(StationOutputs* outputs) { outputs_ = outputs; }

    // Setting refused_ makes the polling loop in RunHeadless stop at its next check.
    void ConfigurationRefused(const std::string& message) override {
        events_.Emit(MakeEvent("error", {{"message", message}}));
        refused_ = true;
    }
    void ConnectionReady(const ControllerDevice& device) override {
        events_.Emit(MakeEvent("connected", {{"firmware", device.VersionText()},
                                             {"family", device.Family()},
                                             {"variant", device.Variant()},
                                             {"matrixX", device.MatrixX()},
                                             {"matrixY", device.MatrixY()}}));
    }
    void SettingsLoaded(const StationSettings& settings, const PlacementSettings& placement) override {
        // Until SetOutputs has run, outputs_ is null and settings passed here are not applied.
        if (outputs_ != nullptr) outputs_->ApplySettings(settings, placement);
    }
    // No grid is drawn without a window, so there is nothing to repaint.
    void RepaintGrid() override {}

    bool Refused() const { return refused_; }

private:
    StationEvents& events_;
    StationOutputs* outputs_ = nullptr;
    std::atomic<bool> refused_{false};
};

}  // namespace

int RunHeadless(const StartupOptions& options, std::ostream& out) {
    JsonLineEvents events(out);
    std::unique_ptr<StationDevices> devices;
    try {
        // Any exception while opening the devices becomes one error event and status 1, before a
        // station exists.
        devices = std::make_unique<StationDevices>(options);
    } catch (const std::exception& e) {
        events.Emit(MakeEvent("error", {{"message", e.what()}}));
        return 1;
    }

    HeadlessView view(events);
    Station station(devices->Usb(), devices->Hid(), CRegEditClass(devices->StoreFile()), view);
    station.Step().SetEvents(&events);
    StationOutputs outputs(station, devices->RecordFolder(), &events);
    view.SetOutputs(&outputs);

    // A missing bridge is reported but does not stop the run.
    if (station.OpenBridge() != 0) {
        events.Emit(MakeEvent("error", {{"message", "tester bridge not found"}}));
    }
    // Without the controller nothing can be measured: an error event with its code, and status 1.
    if (const int result = station.OpenController(); result != 0) {
        events.Emit(MakeEvent("error", {{"message", "touch controller not found"}, {"code", result}}));
        return 1;
    }

    // Cleared before the handlers go in, so a signal from an earlier run in this process cannot
    // end this one at once.
    g_signal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (g_signal == 0 && !view.Refused()) {
        // A limit of 0 is off; e.g. frames 500 ends the loop once the step has counted at least
        // 500.
        if (options.frames > 0 && station.Step().Frames() >= static_cast<std::uint64_t>(options.frames)) break;
        if (options.seconds > 0 && elapsed() >= options.seconds) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    station.Shutdown();
    const double seconds = elapsed();
    const auto frames = station.Step().Frames();
    // fps is frames over seconds since the loop began, e.g. 300 frames in 10 s gives 30, and 0
    // when no time has passed.
    events.Emit(MakeEvent("summary", {{"frames", frames},
                                      {"seconds", seconds},
                                      {"fps", seconds > 0 ? static_cast<double>(frames) / seconds : 0.0}}));
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

}  // namespace zx
