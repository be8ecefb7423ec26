#pragma once
// The station without its window: the controller link and its object protocol, the tester
// bridge, the grid, the area records, the connection start-up and the acquisition loop, wired
// the way every run mode that tests panels needs them (the main window and headless mode).

#include <atomic>
#include <memory>
#include <mutex>

#include "acquisition/AcquisitionLoop.h"
#include "acquisition/AreaRecords.h"
#include "acquisition/ConnectionStartup.h"
#include "acquisition/FrameStep.h"
#include "device/backend/HidBackend.h"
#include "device/backend/UsbBackend.h"
#include "device/bridge/CUSBChannel.h"
#include "device/controller/ObjectProtocol.h"
#include "device/controller/UsbTransport.h"
#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "params/StationParameters.h"

namespace zx {

class Station {
public:
    static constexpr std::chrono::milliseconds kRestartWait{5000};
    static constexpr const char* kRestartTimeout = "超时！";

    Station(UsbBackend& usb, std::shared_ptr<HidBackend> hid, CRegEditClass store, StartupView& view,
            TransportListener* transportListener = nullptr);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Opens the controller link; on success the connection start-up runs by itself and ends by
    // starting acquisition.
    int OpenController();
    // Opens the bridge and loads its settings block (the output options).
    int OpenBridge();

    // Starts acquisition and ends a command's hold (below).
    void StartAcquisition();
    int StopAcquisition() { return acquisition_.Stop(); }
    // Before a settings command talks to the controller: the start-up chain has ended and
    // acquisition is stopped. Whether acquisition was running, and the stop's code: 0, or −100
    // when the frame in flight did not reach its boundary in time.
    //
    // The command holds acquisition from here until it starts acquisition again (Start or
    // RestartAcquisition) or ends the hold (EndHold): a controller that returns meanwhile is
    // connected (its start-up runs, its requests never mixed with the command's, see
    // ObjectProtocol::TakeLink), but acquisition waits for the end of the command.
    struct Suspension {
        bool wasRunning;
        int stopCode;
    };
    Suspension SuspendAcquisition();
    // The command ends without starting acquisition itself: a connection start-up that finished
    // during the hold left acquisition to it, and it starts now.
    void EndHold();
    // The next start-up chain ends without starting acquisition, because something must come
    // first (the parameter file of --params); whoever does it restarts acquisition.
    void DeferAcquisitionStart() { deferStart_ = true; }
    // Waits for a connection start-up in progress, releases a request that might still wait,
    // then starts acquisition; the text of the
    // message to show when that fails, empty on success. (The wait can only time out here, so
    // the "未知错误！" of other wait failures cannot occur.)
    std::string RestartAcquisition();

    // Difference mode: each node shows how far it moved from the last frame taken before the
    // mode was switched on, in text style, and nothing is judged. Switching it off returns the
    // grid to colour style. Takes effect with the next frame.
    void SetDifferenceMode(bool on);

    // The panel type's test modes (TestMode bits without difference mode): into the record and
    // onto the grid, where difference mode stays as it is.
    void SetTestMode(std::uint32_t mode);
    std::uint32_t TestMode() const { return parameters_.testMode; }

    // Stops everything and waits for every thread before the station's data goes away.
    void Shutdown();

    UsbTransport& Transport() { return transport_; }
    ObjectProtocol& Protocol() { return protocol_; }
    CUSBChannel& Bridge() { return bridge_; }
    grid::CColorGrid& Grid() { return grid_; }
    AreaRecords& Areas() { return areas_; }
    FrameStep& Step() { return step_; }
    AcquisitionLoop& Acquisition() { return acquisition_; }
    // Where running out of memory or threads in the station's threads goes; the owner sets its
    // handler before the station starts.
    ResourceExhaustion& Exhaustion() { return exhaustion_; }
    ConnectionStartup& Startup() { return startup_; }
    const CRegEditClass& Store() const { return store_; }
    // The panel type's set-up besides its areas (window thread): the one record the grid is
    // derived from. The configuration byte and the marks come from the settings store when the
    // station is made.
    StationParameters& Parameters() { return parameters_; }

private:
    ResourceExhaustion exhaustion_;  // before every thread that reports to it
    CRegEditClass store_;
    UsbTransport transport_;
    ObjectProtocol protocol_;
    CUSBChannel bridge_;
    grid::CColorGrid grid_;
    AreaRecords areas_;
    FrameStep step_;
    AcquisitionLoop acquisition_;
    StationParameters parameters_;  // before the start-up, which applies its marks and sample limits
    ConnectionStartup startup_;
    std::atomic<bool> deferStart_{false};
    std::atomic<bool> shutDown_{false};  // Shutdown() ran and nothing was opened since

    // The end of the start-up chain (grid-reset thread).
    void StartupFinished();
    std::mutex holdMutex_;
    bool held_ = false;       // a command holds acquisition (under holdMutex_)
    bool startDue_ = false;   // a start-up finished during the hold (under holdMutex_)
};

}  // namespace zx
