/*
 * Builds a test station on simulated devices so presence tests can plug devices, start up and shut
 * down through one worker thread, then poll or block on the results. Every call into
 * DevicePresence runs on WindowThread, and link errors from the receive loop are posted there by
 * QueuedLinkErrors. Everything the views and events are told lands in one Journal, which tests
 * read or wait on. Member order matters: folder comes before devices, which take its path, and
 * window, journal and linkErrors come before the station and presence that hold references to
 * them.
 */
#pragma once
// A station on the virtual devices with its device presence handling: a "window thread" that
// runs the handlers and the posted work, the simulator's hot-plug source, the presence view and
// the station events recorded, the result reporter driving the virtual bridge's buzzer (records
// counted), and waits shortened 200-fold (the countdown takes 80 ms).

#include <QTemporaryDir>
#include <boost/thread/thread.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/DevicePresence.h"
#include "acquisition/Station.h"
#include "app/devices/SimulatedDevices.h"
#include "records/ResultReporter.h"
#include "device/controller/ControllerDevice.h"
#include "sim/backend/SimHotplugSource.h"

namespace zx::test {

// Runs posted work one item at a time on its own thread, like the main window's thread.
class WindowThread {
public:
    // thread_ is the last member, so the mutex, condition variable and queue already exist when
    // Loop starts on the new thread.
    WindowThread() : thread_([this] { Loop(); }) {}
    ~WindowThread() {
        // An empty function is the stop signal: Loop runs everything queued before it and then
        // returns, so join cannot hang on unfinished work.
        Post({});
        thread_.join();
    }
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        wake_.notify_one();
    }
    // Runs `work` there and waits for it (and for everything posted before it).
    void Run(std::function<void()> work) {
        // The promise and `work` live on this stack and are captured by reference, which holds
        // only because the caller blocks until the item has run. Calling Run from the window
        // thread itself would wait on work queued behind the caller.
        std::promise<void> done;
        Post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                // The predicate covers spurious wake-ups and items posted before Loop first
                // waited.
                wake_.wait(lock, [this] { return !queue_.empty(); });
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            // Anything posted after the empty item is never run.
            if (!work) return;
            // Work runs outside the lock, so it may Post further items without deadlocking.
            work();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::thread thread_;
};

// Everything the views are told, in order, as short texts; the banner is read at each repaint.
class Journal : public StartupView, public PresenceView, public StationEvents {
public:
    explicit Journal(const grid::CColorGrid* grid = nullptr) : grid_(grid) {}
    void SetGrid(const grid::CColorGrid* grid) { grid_ = grid; }

    void ConfigurationRefused(const std::string& message) override { Note("refused:" + message); }
    void ConnectionReady(const ControllerDevice&) override { Note("ready"); }
    void SettingsLoaded(const StationSettings&, const PlacementSettings&) override {}
    void SetTitle(const std::string& title) override { Note("title:" + title); }
    void RepaintGrid() override {
        // The banner is read from the grid at the moment of the repaint, so the journal records
        // what was on screen then, not when the banner was set.
        const grid::TextLine banner = grid_ != nullptr ? grid_->GetBanner() : grid::TextLine{};
        if (banner.shown) {
            std::lock_guard lock(mutex_);
            bannerColours_.insert(banner.textColour);
        }
        Note(banner.shown ? "banner:" + banner.text : "repaint");
    }
    void ShowDisconnectedStatus() override { Note("status:设备未连接"); }
    void GreyDeviceMenus() override { Note("menus:grey"); }
    void ConnectionStarting() override { Note("starting"); }
    void ShowWarning(const std::string& text) override { Note("warning:" + text); }
    // Each event becomes one short text, for example {"event":"output","value":1} gives
    // "event:output:1", and a placement with present true gives "event:placement:put".
    void Emit(const nlohmann::json& event) override {
        const std::string name = event.at("event").get<std::string>();
        std::string text = "event:" + name;
        if (event.contains("seconds")) text += ":" + std::to_string(event.at("seconds").get<int>());
        if (name == "output") text += ":" + std::to_string(event.at("value").get<int>());
        if (name == "placement") text += event.at("present").get<bool>() ? ":put" : ":taken";
        Note(text);
    }

    // A test's own entry among the calls.
    void Mark(std::string call) { Note(std::move(call)); }

    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The text colours of every banner shown at a repaint.
    std::set<grid::Colour> BannerColours() {
        std::lock_guard lock(mutex_);
        return bannerColours_;
    }
    int Count(const std::string& call) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // Occurrences are counted since the last Clear, so `times` is cumulative and not counted from
    // this call. It returns false if the limit passes first.
    bool WaitFor(const std::string& call, int times = 1, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            return std::count(calls_.begin(), calls_.end(), call) >= times;
        });
    }

private:
    void Note(std::string call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        // Waiters are notified after the lock is released, and every Note wakes every WaitFor so
        // each can recheck its own call.
        changed_.notify_all();
    }
    const grid::CColorGrid* grid_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::set<grid::Colour> bannerColours_;
};

// UM_LINK_ERROR from the receive loop, queued for the window thread.
class QueuedLinkErrors : public TransportListener {
public:
    explicit QueuedLinkErrors(WindowThread& window) : window_(window) {}
    void SetPresence(DevicePresence* presence) { presence_ = presence; }
    void onStreamPacket(int, int) override {}
    // Called on the receive loop's thread. Posting it keeps all DevicePresence handling on the
    // window thread.
    void onLinkError(int) override {
        window_.Post([this] {
            // The presence pointer is read when the item runs, not when it is posted, so errors
            // queued before SetPresence(nullptr) find no presence.
            if (DevicePresence* presence = presence_.load()) presence->OnLinkError();
        });
    }

private:
    WindowThread& window_;
    // Atomic because it is set from the test thread and read on the window thread.
    std::atomic<DevicePresence*> presence_{nullptr};
};

class CountingRecords : public RecordRequester {
public:
    void RequestRecord(std::string_view, std::uint32_t) override { ++requests; }
    std::atomic<int> requests{0};
};

inline void ShortSleep(std::chrono::milliseconds duration) {
    // Waits are scaled down 200-fold, since count × 5 µs is count / 200 ms. For example, 1000 ms
    // becomes 5000 µs, which is 5 ms.
    boost::this_thread::sleep_for(boost::chrono::microseconds(duration.count() * 5));
}

inline sim::Scenario QuickScenario() {
    sim::Scenario scenario;
    scenario.reportIntervalUs = 0;
    scenario.noise = 0;
    return scenario;
}

class PresenceStation {
public:
    explicit PresenceStation(const sim::Scenario& scenario = QuickScenario(),
                             DevicePresence::Sleeper sleep = &ShortSleep)
        : devices(scenario, folder.path().toStdString()),
          linkErrors(window),
          station(devices.Usb(), devices.Hid(), CRegEditClass(devices.StoreFile()), journal, &linkErrors),
          presence(station, journal, [this](std::function<void()> work) { window.Post(std::move(work)); },
                   std::move(sleep)),
          reporter(station.Grid(), station.Bridge(), records, scans, &journal) {
        // Wiring happens after every member exists. The link errors get the presence last, so
        // until then a link error finds no presence.
        reporter.ApplySettings(PlacementSettings{}, ResultReporter::kConnectKeyboard);
        station.Step().SetReporter(&reporter);
        journal.SetGrid(&station.Grid());
        presence.SetEvents(&journal);
        linkErrors.SetPresence(&presence);
    }
    ~PresenceStation() {
        // The link errors are detached first, then presence shuts down on its own thread before
        // the station does.
        linkErrors.SetPresence(nullptr);
        window.Run([this] { presence.Shutdown(); });
        station.Shutdown();
        station.Step().SetReporter(nullptr);
        // This empty Run drains items queued during the shutdown, so they run, and find no
        // presence, while every member is still alive.
        window.Run([] {});  // link errors queued before the shutdown find no presence any more
    }

    int StartUp() {
        int result = 0;
        // The result is written on the window thread and read here only after Run has waited for
        // it.
        window.Run([&] { result = presence.StartUp(hotplug); });
        return result;
    }
    void PlugController(bool plugged) {
        // The simulated device changes state before the hot-plug notice, so the handler sees the
        // device as already plugged or unplugged.
        devices.Controller().setPresent(plugged);
        window.Run([&] { hotplug.ControllerPlugged(plugged); });
    }
    void PlugBridge(bool plugged) {
        devices.Bridge().setPresent(plugged);
        window.Run([&] { hotplug.BridgePlugged(plugged); });
    }
    // The bridge's output options: enabled and inverted, so the buzzer sounds for a stable PASS
    // (the virtual panel passes). Before StartUp, which loads them.
    void SoundOnPass() {
        sim::BridgeReport settings = sim::VirtualBridge::factorySettings();
        settings[0] = 0x03;
        devices.Bridge().setSettingsBlock(settings);
    }
    bool BuzzerBecomes(bool on, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        // This polls every 2 ms and gives up with false once `limit` has passed.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (devices.Bridge().buzzerOn() != on) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames are judged again: `count` more after now.
    bool FramesFlow(std::uint64_t count = 3, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        // The target is taken from the frame count at the call, so frames judged earlier do not
        // count.
        const std::uint64_t target = station.Step().Frames() + count;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (station.Step().Frames() < target) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool CountdownEnds(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The countdown is polled from the test thread rather than run through the window thread,
        // so this wait does not block posted work.
        while (presence.CountdownRunning()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    QTemporaryDir folder;
    SimulatedDevices devices;
    WindowThread window;
    Journal journal;
    QueuedLinkErrors linkErrors;
    SimHotplugSource hotplug;
    Station station;
    DevicePresence presence;
    CountingRecords records;
    ScanBuffer scans;
    ResultReporter reporter;
};

}  // namespace zx::test
