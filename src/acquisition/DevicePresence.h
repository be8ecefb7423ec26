#pragma once
// Plugging and unplugging the tester's devices while the station runs: the device-change
// handler, the UM_CONTROLLER_REMOVED and UM_LINK_ERROR handlers, and the reconnection
// countdown that follows a lost controller (15 s, then "重新插入设备！" and a reopen).
//
// Threads: the handlers run on the window thread; UM_CONTROLLER_REMOVED is posted to it through
// the poster. The error handler, reconnection starter and countdown run on helper threads of
// their own kind (DevicePresenceThread), so at most one countdown runs at a time. Instead of
// dropping thread handles the countdown waits for the connection start-up and stops acquisition
// before it marks the station disconnected; Shutdown() ends and joins every helper. A
// controller arrival that opens the link ends the countdown of its loss: no banner and no
// countdown event follow the reconnection, and the countdown's own reopen does not happen.
//
// Running out of memory or threads in a handler or a helper thread, or starting one, ends that
// work and goes to the station's exhaustion handling (Station::Exhaustion).

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "acquisition/DevicePresenceThread.h"
#include "acquisition/PresenceView.h"
#include "acquisition/StationEvents.h"
#include "device/backend/HotplugSource.h"

namespace zx {

class Station;

class DevicePresence {
public:
    static constexpr const char* kTitleConnected = "Zentrix2 - 设备已连接";
    static constexpr const char* kTitleDisconnected = "Zentrix2 - 设备未连接";
    static constexpr const char* kBannerWait = "请等待 15 秒程序拔出设备";
    static constexpr const char* kBannerCountdown = "请等待 %d 秒程序拔出设备";
    static constexpr const char* kBannerReinsert = "重新插入设备！";
    static constexpr std::chrono::milliseconds kSettleWait{500};
    static constexpr std::chrono::milliseconds kCountdownDelay{200};
    static constexpr std::chrono::milliseconds kCountdownStep{1000};
    static constexpr int kCountdownSeconds = 15;

    // Queues work for the window thread.
    using Poster = std::function<void(std::function<void()>)>;
    // Waits; on a helper thread it must be an interruption point of Boost.Thread so that a
    // shutdown ends the countdown at once. Tests shorten the waits with their own.
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    static void RealSleep(std::chrono::milliseconds duration);

    DevicePresence(Station& station, PresenceView& view, Poster post, Sleeper sleep = &DevicePresence::RealSleep);
    ~DevicePresence();
    DevicePresence(const DevicePresence&) = delete;
    DevicePresence& operator=(const DevicePresence&) = delete;

    // Headless events (disconnected, countdown, reinsert); may be null. Set before StartUp.
    void SetEvents(StationEvents* events) { events_ = events; }

    // Window initialisation: watch device changes (a source that cannot start gives the warning
    // "RegisterDeviceNotification   failed"), then open the controller. The open's result (−1
    // when the station ran out of memory or threads meanwhile).
    int StartUp(HotplugSource& source);

    // Window thread.
    void OnDeviceChange(DeviceChange change, const std::string& interfaceName);
    void OnControllerRemoved();  // UM_CONTROLLER_REMOVED
    void OnLinkError();          // UM_LINK_ERROR

    void StartConnection();
    void MarkDisconnected();
    void StartReconnection();

    // Ends the countdown where it waits and joins every helper thread. Posted handlers that run
    // afterwards do nothing. The station's own threads are the station's to stop.
    void Shutdown();

    bool CountdownRunning() const { return countdown_.Running(); }

private:
    void HandleDeviceChange(DeviceChange change, const std::string& interfaceName);
    // Starts a helper thread of `kind` that runs `body`, both guarded against exhaustion.
    void StartHelper(DevicePresenceThread& kind, std::function<void()> body);
    template <typename Work>
    bool Guarded(Work&& work);
    // Opens the controller from the window thread: the title, then the connection start-up
    // after the settle waits; the open's result.
    int OpenOnWindowThread();
    void ErrorHandler();
    void Countdown();
    void StartCountdown();
    void ShowBanner(const std::string& text);
    void Emit(const nlohmann::json& event);
    // A controller was lost (window thread): the countdown that follows runs until an arrival
    // connects.
    void NoteLoss();
    // One second of the countdown: its banner and event, unless an arrival has connected
    // meanwhile (false: the countdown ends here).
    bool CountDown(int seconds);

    Station& station_;
    PresenceView& view_;
    Poster post_;
    Sleeper sleep_;
    StationEvents* events_ = nullptr;
    std::atomic<bool> shutDown_{false};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted work checks it on the window thread

    std::mutex linkMutex_;  // one controller open or close at a time (window and countdown thread)
    // An arrival's open and what the countdown shows or closes happen one after the other, so
    // the countdown never closes a link an arrival has just opened nor shows itself over it.
    std::mutex countdownMutex_;
    bool reconnected_ = false;  // an arrival connected since the last loss (under countdownMutex_)
    DevicePresenceThread errorHandler_;
    DevicePresenceThread reconnectionStarter_;
    DevicePresenceThread countdown_;
};

}  // namespace zx
