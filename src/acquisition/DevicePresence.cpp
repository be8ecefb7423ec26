#include "acquisition/DevicePresence.h"

#include <array>
#include <boost/thread/thread.hpp>
#include <string_view>

#include "acquisition/Station.h"
#include "device/controller/ControllerUsbIds.h"

namespace zx {

namespace {

// The banner box is white; its text is red so that the countdown can be read.
constexpr grid::Colour kBannerColour = grid::COLOUR_RED;

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string CountdownText(int seconds) {
    const std::string_view pattern = DevicePresence::kBannerCountdown;
    const std::size_t at = pattern.find("%d");
    return std::string(pattern.substr(0, at)) + std::to_string(seconds) + std::string(pattern.substr(at + 2));
}

}  // namespace

void DevicePresence::RealSleep(std::chrono::milliseconds duration) {
    boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.count()));
}

DevicePresence::DevicePresence(Station& station, PresenceView& view, Poster post, Sleeper sleep)
    : station_(station), view_(view), post_(std::move(post)), sleep_(std::move(sleep)) {}

DevicePresence::~DevicePresence() {
    Shutdown();
    alive_.reset();
}

template <typename Work>
bool DevicePresence::Guarded(Work&& work) {
    return station_.Exhaustion().Run("device presence", std::forward<Work>(work));
}

void DevicePresence::StartHelper(DevicePresenceThread& kind, std::function<void()> body) {
    Guarded([&] { kind.Start([this, body = std::move(body)] { Guarded(body); }); });
}

int DevicePresence::StartUp(HotplugSource& source) {
    int result = -1;
    Guarded([&] {
        const std::weak_ptr<int> alive = alive_;
        const bool watching = source.Start([this, alive](DeviceChange change, const std::string& name) {
            if (alive.lock()) OnDeviceChange(change, name);
        });
        if (!watching) view_.ShowWarning(HotplugSource::kRegistrationFailed);
        result = OpenOnWindowThread();
        if (result != 0) MarkDisconnected();
    });
    return result;
}

void DevicePresence::OnDeviceChange(DeviceChange change, const std::string& interfaceName) {
    Guarded([&] { HandleDeviceChange(change, interfaceName); });
}

void DevicePresence::HandleDeviceChange(DeviceChange change, const std::string& interfaceName) {
    if (shutDown_) return;
    const std::string name = Upper(interfaceName);
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    const bool arrival = change == DeviceChange::Arrival;

    if (has("VID_04B4") && has("PID_E006")) {
        if (arrival) {
            station_.OpenBridge();
        } else {
            station_.Bridge().close();
        }
    }
    const bool controller = has("VID_03EB") && has("PID_212C");
    if (controller && has("COL01")) {
        if (arrival) {
            if (OpenOnWindowThread() != 0) StartReconnection();
        } else {
            view_.SetTitle(kTitleDisconnected);
            StartReconnection();
        }
    }
    if (controller && !arrival) {
        const std::weak_ptr<int> alive = alive_;
        for (const char* part : {"COL01", "COL02", "MI_00", "MI_01", "MI_02"}) {
            if (!has(part)) continue;
            post_([this, alive] {
                if (alive.lock()) OnControllerRemoved();
            });
        }
    }
}

int DevicePresence::OpenOnWindowThread() {
    int result = 0;
    {
        std::lock_guard countdown(countdownMutex_);
        std::lock_guard lock(linkMutex_);
        result = station_.Transport().Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer,
                                           kMaxTouchProduct);
        if (result == 0) reconnected_ = true;
    }
    // The countdown of the loss ends at its next second (its first steps, which stop what ran
    // on the lost link, are not interrupted).
    if (result == 0) countdown_.Interrupt();
    if (result != 0) {
        view_.SetTitle(kTitleDisconnected);
        return result;
    }
    view_.SetTitle(kTitleConnected);
    sleep_(kSettleWait);
    station_.StopAcquisition();
    sleep_(kSettleWait);
    StartConnection();
    return 0;
}

void DevicePresence::OnControllerRemoved() {
    if (shutDown_) return;
    Guarded([this] {
        station_.Transport().ClearLinked();
        view_.SetTitle(kTitleDisconnected);
        ShowBanner(kBannerWait);
    });
}

void DevicePresence::OnLinkError() {
    if (shutDown_) return;
    // A report that arrives after its link was replaced (the countdown or an arrival reopened
    // the controller meanwhile) is about a link that no longer exists.
    const UsbTransport& transport = station_.Transport();
    if (transport.FailedLinkGeneration() != transport.LinkGeneration()) return;
    Guarded([this] {
        station_.Transport().ClearLinked();
        station_.Grid().SetNodesHidden(true);
        NoteLoss();
        StartHelper(errorHandler_, [this] { ErrorHandler(); });
        view_.SetTitle(kTitleDisconnected);
    });
}

void DevicePresence::StartConnection() {
    if (!station_.Startup().Start()) return;
    view_.ConnectionStarting();
    station_.OpenBridge();
}

void DevicePresence::MarkDisconnected() {
    grid::CColorGrid& grid = station_.Grid();
    grid.SetNodesHidden(true);
    view_.ShowDisconnectedStatus();
    {
        std::lock_guard lock(linkMutex_);
        station_.Transport().Close();
    }
    {
        // Without a controller nothing is judged: the last verdict and its counts go with the
        // grid, so no verdict is drawn, shown or recorded until frames are judged again.
        const auto guard = grid.Lock();
        grid.SetSize(0, 0);
        grid.ClearVerdict();
        grid.SetPassCounter(0);
        grid.SetFailCounter(0);
    }
    view_.RepaintGrid();
    grid.SetNodesHidden(false);
    view_.GreyDeviceMenus();
    Emit(MakeEvent<"disconnected">());
}

void DevicePresence::NoteLoss() {
    std::lock_guard lock(countdownMutex_);
    reconnected_ = false;
}

void DevicePresence::StartReconnection() {
    if (shutDown_) return;
    NoteLoss();
    StartHelper(reconnectionStarter_, [this] { StartCountdown(); });
}

void DevicePresence::StartCountdown() {
    if (shutDown_) return;
    StartHelper(countdown_, [this] { Countdown(); });
}

// Acquisition is stopped by the countdown, which waits for the frame boundary anyway; waiting
// here as well would let a countdown begin long after the one it belongs to has ended.
void DevicePresence::ErrorHandler() { StartCountdown(); }

bool DevicePresence::CountDown(int seconds) {
    std::lock_guard lock(countdownMutex_);
    if (reconnected_) return false;
    ShowBanner(CountdownText(seconds));
    Emit(MakeEvent<"countdown">({{"seconds", seconds}}));
    return true;
}

void DevicePresence::Countdown() {
    sleep_(kCountdownDelay);
    {
        // What ran on the lost link ends in any case: a shutdown or an arrival ends the
        // countdown only afterwards.
        boost::this_thread::disable_interruption whole;
        // The start-up chain and the acquisition of the lost link end before the station is
        // marked disconnected, so neither reshapes the grid nor talks to the controller afterwards.
        station_.Transport().SignalResponse();
        station_.Startup().Join();
        station_.StopAcquisition();
        // Nothing sounds for a product that can no longer be judged, and what lies on the
        // fixture when the controller is back is judged as a new placement.
        station_.Step().ReportControllerLost();
        std::lock_guard lock(countdownMutex_);
        if (reconnected_) return;  // the controller is back already: its link stays
        ShowBanner(kBannerWait);
        Emit(MakeEvent<"countdown">({{"seconds", kCountdownSeconds}}));
        MarkDisconnected();
        station_.Transport().SignalResponse();
    }

    for (int seconds = kCountdownSeconds - 1; seconds >= 0; --seconds) {
        sleep_(kCountdownStep);
        if (!CountDown(seconds)) return;
    }
    sleep_(kCountdownStep);
    std::lock_guard countdown(countdownMutex_);
    if (reconnected_) return;
    ShowBanner(kBannerReinsert);
    Emit(MakeEvent<"reinsert">());

    int result = 0;
    {
        std::lock_guard lock(linkMutex_);
        station_.StopAcquisition();
        result = station_.Transport().Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer,
                                           kMaxTouchProduct);
    }
    // The bridge link is closed only when the controller stays away (its arrival opens it
    // again): after a reopen it keeps driving the result output, refreshed by Start connection.
    if (result != 0) {
        view_.SetTitle(kTitleDisconnected);
        MarkDisconnected();
        station_.Bridge().close();
    } else {
        view_.SetTitle(kTitleConnected);
        StartConnection();
    }
}

void DevicePresence::ShowBanner(const std::string& text) {
    station_.Grid().SetBanner(text, true, kBannerColour);
    view_.RepaintGrid();
}

void DevicePresence::Emit(const nlohmann::json& event) {
    if (events_ != nullptr) events_->Emit(event);
}

void DevicePresence::Shutdown() {
    shutDown_ = true;
    // The error handler and the starter may still start a countdown: they go first.
    reconnectionStarter_.Join();
    errorHandler_.Join();
    countdown_.Interrupt();
    countdown_.Join();
}

}  // namespace zx
