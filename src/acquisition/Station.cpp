#include "acquisition/Station.h"

#include <utility>

#include "device/controller/ControllerUsbIds.h"
#include "params/PanelTypeStore.h"

namespace zx {

Station::Station(UsbBackend& usb, std::shared_ptr<HidBackend> hid, CRegEditClass store, StartupView& view,
                 TransportListener* transportListener)
    : store_(std::move(store)),
      transport_(usb, transportListener),
      protocol_(transport_),
      bridge_(std::move(hid)),
      step_(protocol_, grid_, areas_),
      acquisition_([this] { return step_.Run(); }, &exhaustion_),
      startup_(protocol_, grid_, areas_, store_, parameters_, view, [this] { StartupFinished(); }, exhaustion_) {
    PanelTypeStore(store_).Load(parameters_.configuration, parameters_.marks);
    grid_.SetDisplayStyle(parameters_.configuration.UICOLORMODE());
}

// A station its owner has shut down already (and not opened since) is not shut down again: the
// reporter the frame step would tell may be gone by now.
Station::~Station() {
    if (!shutDown_) Shutdown();
}

int Station::OpenController() {
    shutDown_ = false;
    const int result = transport_.Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer,
                                       kMaxTouchProduct);
    if (result == 0) startup_.Start();
    return result;
}

int Station::OpenBridge() {
    shutDown_ = false;
    const int result = bridge_.open();
    if (result == 0) bridge_.loadSettings();
    return result;
}

void Station::StartupFinished() {
    if (deferStart_.exchange(false)) return;
    std::lock_guard lock(holdMutex_);
    if (held_) {
        startDue_ = true;
        return;
    }
    acquisition_.Start();
}

Station::Suspension Station::SuspendAcquisition() {
    {
        std::lock_guard lock(holdMutex_);
        held_ = true;
    }
    startup_.Join();
    const bool running = acquisition_.HasThread();
    return {running, acquisition_.Stop()};
}

void Station::EndHold() {
    std::lock_guard lock(holdMutex_);
    held_ = false;
    // A controller lost again since its start-up finished is not acquired from.
    if (std::exchange(startDue_, false) && transport_.IsLinked()) acquisition_.Start();
}

void Station::StartAcquisition() {
    {
        std::lock_guard lock(holdMutex_);
        held_ = false;
        startDue_ = false;
    }
    acquisition_.Start();
}

void Station::SetDifferenceMode(bool on) {
    {
        const auto guard = grid_.Lock();
        grid_.SetDisplayStyle(on ? grid::STYLE_TEXT : grid::STYLE_COLOUR);
        const std::uint32_t mode = grid_.GetTestMode();
        grid_.SetTestMode(on ? mode | grid::TM_DIFFERENCE : mode & ~grid::TM_DIFFERENCE);
    }
    step_.SetDifferenceMode(on);
}

void Station::SetTestMode(std::uint32_t mode) {
    const auto guard = grid_.Lock();
    parameters_.testMode = mode & ~grid::TM_DIFFERENCE;
    grid_.SetTestMode(parameters_.testMode | (grid_.GetTestMode() & grid::TM_DIFFERENCE));
}

std::string Station::RestartAcquisition() {
    // A connection start-up in progress finishes first: the release below is meant for a
    // request of the frame that was stopped, not for one of the start-up's.
    startup_.Join();
    transport_.SignalResponse();
    if (!transport_.WaitResponse(kRestartWait)) {
        // Acquisition stays stopped, but the command is over: a later connection starts it.
        std::lock_guard lock(holdMutex_);
        held_ = false;
        startDue_ = false;
        return kRestartTimeout;
    }
    StartAcquisition();
    return {};
}

void Station::Shutdown() {
    startup_.Join();
    acquisition_.Stop();
    acquisition_.JoinAll();
    step_.ReportStationStopping();  // while the bridge is open: nothing sounds after the station
    transport_.Close();
    bridge_.close();
    shutDown_ = true;
}

}  // namespace zx
