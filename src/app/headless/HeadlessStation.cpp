#include "app/headless/HeadlessStation.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "acquisition/DevicePresence.h"
#include "acquisition/Station.h"
#include "app/ExitCode.h"
#include "app/JsonLineEvents.h"
#include "app/headless/SettingsStoreEvents.h"
#include "app/devices/StationDevices.h"
#include "app/devices/StationOutputs.h"
#include "app/headless/HeadlessParameterLoad.h"
#include "app/headless/MainLoopQueue.h"
#include "device/backend/UdevHotplugMonitor.h"
#include "device/bridge/BridgeProtocol.h"
#include "device/controller/ControllerDevice.h"
#include "device/controller/ControllerUsbIds.h"
#include "records/scanner/ScannerInput.h"
#include "sim/backend/HotplugTimeline.h"
#include "sim/backend/SimHotplugSource.h"
#include "sim/scanner/ScannerTimeline.h"

namespace zx {

namespace {

std::atomic<int> g_signal{0};

// How often a wait of the main loop's thread looks whether the run is to end.
constexpr std::chrono::milliseconds kStopCheckInterval{10};

extern "C" void OnStopSignal(int signal) { g_signal = signal; }

class HeadlessView : public StartupView {
public:
    explicit HeadlessView(StationEvents& events) : events_(events) {}
    void SetOutputs(StationOutputs* outputs) { outputs_ = outputs; }
    // Where the scanner settings go as well, on the device-initialisation thread.
    void SetScannerHandler(std::function<void(const ScannerSettings&)> handler) {
        scannerHandler_ = std::move(handler);
    }

    void ConfigurationRefused(const std::string& message) override {
        events_.Emit(MakeEvent<"error">({{"message", message}}));
        refused_ = true;
    }
    void ConnectionReady(const ControllerDevice& device) override {
        events_.Emit(MakeEvent<"connected">({{"firmware", device.VersionText()},
                                             {"family", device.Family()},
                                             {"variant", device.Variant()},
                                             {"matrixX", device.MatrixX()},
                                             {"matrixY", device.MatrixY()}}));
        connected_ = true;
        if (firstConnection_) std::exchange(firstConnection_, nullptr)();
    }
    // Called once, on the first connection (on the start-up's thread). Set before it starts.
    void SetFirstConnection(std::function<void()> work) { firstConnection_ = std::move(work); }
    void SettingsLoaded(const StationSettings& settings, const PlacementSettings& placement) override {
        if (outputs_ != nullptr) outputs_->ApplySettings(settings, placement);
        if (scannerHandler_) scannerHandler_(settings.scanner);
    }
    void RepaintGrid() override {}

    bool Refused() const { return refused_; }
    bool Connected() const { return connected_; }

private:
    StationEvents& events_;
    StationOutputs* outputs_ = nullptr;
    std::function<void(const ScannerSettings&)> scannerHandler_;
    std::atomic<bool> refused_{false};
    std::atomic<bool> connected_{false};
    std::function<void()> firstConnection_;
};

// What the presence handling shows, as events: the title, status and menus have no reader here;
// the countdown and the disconnection come as the presence's own events.
class HeadlessPresenceView : public PresenceView {
public:
    explicit HeadlessPresenceView(StationEvents& events) : events_(events) {}
    void SetTitle(const std::string&) override {}
    void RepaintGrid() override {}
    void ShowDisconnectedStatus() override {}
    void GreyDeviceMenus() override {}
    void ConnectionStarting() override {}
    void ShowWarning(const std::string& text) override {
        events_.Emit(MakeEvent<"error">({{"message", text}}));
    }

private:
    StationEvents& events_;
};

// The scanner's troubles, as "error" events.
class HeadlessScannerView : public ScannerInputView {
public:
    explicit HeadlessScannerView(StationEvents& events) : events_(events) {}
    void PortOpenFailed(const std::string& caption, const std::string& text) override {
        events_.Emit(MakeEvent<"error">({{"source", "scanner"}, {"message", caption + ": " + text}}));
    }
    void KeyboardUnreadable(const std::string& message) override {
        events_.Emit(MakeEvent<"error">({{"source", "scanner"}, {"message", message}}));
    }

private:
    StationEvents& events_;
};

// UM_LINK_ERROR from the receive loop, queued for the main loop.
class HeadlessLinkListener : public TransportListener {
public:
    explicit HeadlessLinkListener(MainLoopQueue& queue) : queue_(queue) {}
    void SetPresence(DevicePresence* presence) { presence_ = presence; }
    void onStreamPacket(int, int) override {}
    void onLinkError(int) override {
        queue_.Post([this] {
            if (presence_ != nullptr) presence_->OnLinkError();
        });
    }

private:
    MainLoopQueue& queue_;
    DevicePresence* presence_ = nullptr;
};

// Running out of memory or threads, as the "error" event of source "resources".
void EmitExhaustion(StationEvents& events, const std::string& message) {
    events.Emit(MakeEvent<"error">({{"source", "resources"}, {"message", message}}));
}

int RunStation(const StartupOptions& options, JsonLineEvents& events);

}  // namespace

int RunHeadless(const StartupOptions& options, std::ostream& out) {
    JsonLineEvents events(out);
    // What runs out before the station's own threads exist (making the devices and outputs).
    ResourceExhaustion beforeStation;
    beforeStation.SetHandler([&events](const std::string& message) { EmitExhaustion(events, message); });
    int exitCode = kExitResourcesExhausted;
    beforeStation.Run("headless run", [&] { exitCode = RunStation(options, events); });
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return exitCode;
}

namespace {

int RunStation(const StartupOptions& options, JsonLineEvents& events) {
    std::unique_ptr<StationDevices> devices;
    try {
        devices = std::make_unique<StationDevices>(options);
    } catch (const std::exception& e) {
        events.Emit(MakeEvent<"error">({{"message", e.what()}}));
        return 1;
    }

    HeadlessView view(events);
    MainLoopQueue mainLoop;
    HeadlessLinkListener linkListener(mainLoop);
    SettingsStoreEvents storeEvents(events);
    CRegEditClass store(devices->StoreFile());
    store.SetListener(&storeEvents);
    Station station(devices->Usb(), devices->Hid(), std::move(store), view, &linkListener);
    // Tells it; the run then ends at once, which switches the result output off.
    station.Exhaustion().SetHandler([&events](const std::string& message) { EmitExhaustion(events, message); });
    station.Step().SetEvents(&events);
    // The acquisition itself ends after the last frame: a stop from this loop would come a pass late.
    if (options.frames > 0) station.Step().SetFrameLimit(static_cast<std::uint64_t>(options.frames));
    station.Startup().SetEvents(&events);
    if (options.difference) station.SetDifferenceMode(true);
    StationOutputs outputs(station, devices->RecordFolder(), devices->DatabaseFile(), &events);
    view.SetOutputs(&outputs);
    // The scanner's COM port is served by this thread's loop, like the window's thread serves it.
    HeadlessScannerView scannerView(events);
    ScannerInput scanner(outputs.Triggers(), devices->Keyboard(), devices->Serial(), scannerView);

    if (station.OpenBridge() != 0) {
        events.Emit(MakeEvent<"error">({{"message", "tester bridge not found"}}));
    }
    // The run ends on a signal, a refused configuration, or when it has run the frames or the
    // seconds it was given (counted from the end of the start-up).
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> start;
    const auto elapsed = [&start] {
        return start ? std::chrono::duration<double>(Clock::now() - *start).count() : 0.0;
    };
    const auto stopDue = [&] {
        return g_signal != 0 || view.Refused() || station.Exhaustion().Happened() ||
               (options.frames > 0 &&
                station.Step().Frames() >= static_cast<std::uint64_t>(options.frames)) ||
               (start && options.seconds > 0 && elapsed() >= options.seconds);
    };
    // A controller arrival holds this loop's thread for its two settle waits: they end as soon
    // as the run is to end, so a stop takes effect whatever the devices do. The countdown's
    // waits, on its own thread, are ended by the presence's shutdown.
    const std::thread::id loopThread = std::this_thread::get_id();
    const auto settleWait = [&](std::chrono::milliseconds duration) {
        if (std::this_thread::get_id() != loopThread) {
            DevicePresence::RealSleep(duration);
            return;
        }
        const auto end = Clock::now() + duration;
        while (!stopDue() && Clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            std::this_thread::sleep_for(std::clamp(left, std::chrono::milliseconds(0), kStopCheckInterval));
        }
    };

    g_signal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (!options.parametersFile.isEmpty()) {
        // No panel is judged with the set-up the file is about to replace.
        station.DeferAcquisitionStart();
        view.SetFirstConnection([&mainLoop, &station, &events, file = options.parametersFile.toStdString()] {
            mainLoop.Post([&station, &events, file] { LoadParametersHeadless(station, events, file); });
        });
    }
    view.SetScannerHandler([&mainLoop, &scanner](const ScannerSettings& settings) {
        mainLoop.Post([&scanner, settings] { scanner.ConnectionInitialised(settings); });
    });
    HeadlessPresenceView presenceView(events);
    DevicePresence presence(
        station, presenceView, [&mainLoop](std::function<void()> work) { mainLoop.Post(std::move(work)); },
        settleWait);
    presence.SetEvents(&events);
    linkListener.SetPresence(&presence);
    std::unique_ptr<HotplugSource> hotplug;
    std::unique_ptr<HotplugTimeline> timeline;
    std::unique_ptr<sim::ScannerTimeline> scans;
    if (SimulatedDevices* simulated = devices->Simulated()) {
        scans = std::make_unique<sim::ScannerTimeline>(simulated->Keyboard(), simulated->Serial(),
                                                       simulated->Scenario().scanner);
        auto source = std::make_unique<SimHotplugSource>();
        timeline = std::make_unique<HotplugTimeline>(simulated->Controller(), simulated->Bridge(), *source,
                                                     simulated->Scenario().hotplug);
        hotplug = std::move(source);
    } else {
        hotplug = std::make_unique<UdevHotplugMonitor>(std::vector<UsbDeviceId>{
            {kMaxTouchVendorId, kMaxTouchProductId}, {bridge::kVendorId, bridge::kProductId}});
    }
    // Out of memory or threads in the start-up, the run ends below as after any such failure.
    if (const int result = presence.StartUp(*hotplug); result != 0 && !station.Exhaustion().Happened()) {
        events.Emit(MakeEvent<"error">({{"message", "touch controller not found"}, {"code", result}}));
        presence.Shutdown();
        scanner.Shutdown();
        linkListener.SetPresence(nullptr);
        return 1;
    }

    // Each pass does a bounded share of the work (one device change, the work queued so far,
    // the pending Qt events), so the stop conditions are checked often whatever arrives.
    start = Clock::now();
    while (!stopDue()) {
        station.Exhaustion().Run("main loop", [&] {
            if (timeline) timeline->RunNextDue(elapsed());
            mainLoop.RunPending();
            if (scans) scans->RunDue(elapsed());
            if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    scanner.Shutdown();
    presence.Shutdown();
    station.Shutdown();
    const double seconds = elapsed();
    const auto frames = station.Step().Frames();
    // Its seconds over without a judged frame, the run has tested nothing: it must not pass for
    // a run that did (a stop asked for by a signal, or a refused configuration, has said why).
    const bool exhausted = station.Exhaustion().Happened();
    const bool nothingJudged = frames == 0 && g_signal == 0 && !view.Refused() && !exhausted;
    if (nothingJudged) {
        events.Emit(MakeEvent<"error">(
            {{"message", view.Connected() ? "run ended without a judged frame: no frame was read after the connection"
                                          : "run ended without a judged frame: the controller was not connected"},
             {"frames", frames}}));
    }
    events.Emit(MakeEvent<"summary">({{"frames", frames},
                                      {"seconds", seconds},
                                      {"fps", seconds > 0 ? static_cast<double>(frames) / seconds : 0.0}}));
    if (exhausted) return kExitResourcesExhausted;
    if (view.Refused()) return kExitConfigurationRefused;  // the station would have closed: no success
    return nothingJudged ? 1 : 0;
}

}  // namespace

}  // namespace zx
