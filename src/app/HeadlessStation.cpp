#include "app/HeadlessStation.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "acquisition/Station.h"
#include "app/JsonLineEvents.h"
#include "app/SimulatedDevices.h"
#include "device/backend/HidapiBackend.h"
#include "device/backend/LibusbBackend.h"
#include "device/controller/ControllerDevice.h"

namespace zx {

namespace {

std::atomic<int> g_signal{0};

extern "C" void OnStopSignal(int signal) { g_signal = signal; }

class HeadlessView : public StartupView {
public:
    explicit HeadlessView(StationEvents& events) : events_(events) {}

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
    void SettingsLoaded(const StationSettings&, const PlacementSettings&) override {}
    void RepaintGrid() override {}

    bool Refused() const { return refused_; }

private:
    StationEvents& events_;
    std::atomic<bool> refused_{false};
};

struct Devices {
    std::unique_ptr<SimulatedDevices> simulated;
    std::unique_ptr<UsbBackend> usb;
    std::shared_ptr<HidBackend> hid;
    QString storeFile;
};

Devices MakeDevices(const StartupOptions& options) {
    Devices devices;
    if (!options.simulate) {
        devices.usb = std::make_unique<LibusbBackend>();
        devices.hid = std::make_shared<HidapiBackend>();
        devices.storeFile = CRegEditClass::DefaultStoreFile();
        return devices;
    }
    const sim::Scenario scenario =
        options.scenarioFile.isEmpty() ? sim::Scenario{} : sim::LoadScenario(options.scenarioFile.toStdString());
    const std::filesystem::path folder = options.simulationFolder.isEmpty()
                                             ? SimulatedDevices::DefaultRunFolder()
                                             : std::filesystem::path(options.simulationFolder.toStdString());
    devices.simulated = std::make_unique<SimulatedDevices>(scenario, folder);
    devices.hid = devices.simulated->Hid();
    devices.storeFile = devices.simulated->StoreFile();
    devices.simulated->ApplySettings(CRegEditClass(devices.storeFile));
    return devices;
}

}  // namespace

int RunHeadless(const StartupOptions& options, std::ostream& out) {
    JsonLineEvents events(out);
    Devices devices;
    try {
        devices = MakeDevices(options);
    } catch (const std::exception& e) {
        events.Emit(MakeEvent("error", {{"message", e.what()}}));
        return 1;
    }
    UsbBackend& usb = devices.simulated ? devices.simulated->Usb() : *devices.usb;

    HeadlessView view(events);
    Station station(usb, devices.hid, CRegEditClass(devices.storeFile), view);
    station.Step().SetEvents(&events);

    if (station.OpenBridge() != 0) {
        events.Emit(MakeEvent("error", {{"message", "tester bridge not found"}}));
    }
    if (const int result = station.OpenController(); result != 0) {
        events.Emit(MakeEvent("error", {{"message", "touch controller not found"}, {"code", result}}));
        return 1;
    }

    g_signal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (g_signal == 0 && !view.Refused()) {
        if (options.frames > 0 && station.Step().Frames() >= static_cast<std::uint64_t>(options.frames)) break;
        if (options.seconds > 0 && elapsed() >= options.seconds) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    station.Shutdown();
    const double seconds = elapsed();
    const auto frames = station.Step().Frames();
    events.Emit(MakeEvent("summary", {{"frames", frames},
                                      {"seconds", seconds},
                                      {"fps", seconds > 0 ? static_cast<double>(frames) / seconds : 0.0}}));
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

}  // namespace zx
