#pragma once
// What happens when a controller has been opened: the device-initialisation thread reads the
// controller's identity and areas, checks them, shapes the grid after them and loads the
// station settings; the grid-reset thread then clears the banner and starts acquisition.
// Each kind of thread runs once at a time; a start while one of its kind runs does nothing.

#include <boost/thread/thread.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "acquisition/AreaRecords.h"
#include "acquisition/ResourceExhaustion.h"
#include "acquisition/StartupView.h"
#include "acquisition/StationEvents.h"
#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "params/StationParameters.h"

namespace zx {

class ObjectProtocol;

class ConnectionStartup {
  public:
    static constexpr std::chrono::milliseconds kSettleDelay{200};
    static constexpr const char* kFatalSuffix = ",本程序即将退出！";
    // Reads of a configuration whose link was replaced by a new one meanwhile.
    static constexpr int kReadAttempts = 3;

    // Running out of memory or threads in either thread, or starting one, ends the chain there
    // and goes to `exhaustion`.
    ConnectionStartup(ObjectProtocol& protocol, grid::CColorGrid& grid, AreaRecords& areas,
                      const CRegEditClass& store, const StationParameters& parameters, StartupView& view,
                      std::function<void()> startAcquisition, ResourceExhaustion& exhaustion);
    ~ConnectionStartup();
    ConnectionStartup(const ConnectionStartup&) = delete;
    ConnectionStartup& operator=(const ConnectionStartup&) = delete;

    // Where a controller fault that does not stop the start-up is reported as an "error" event
    // (it is always traced). Set before the first start.
    void SetEvents(StationEvents* events) { events_ = events; }

    // Starts the device-initialisation thread (which starts the grid-reset thread); false when
    // one still runs or none could be started, and nothing was started.
    bool Start();
    // The controller connection initialisation, on the calling thread: true when the
    // configuration passed its check; false when it failed (the view has been told) or when
    // the controller went away meanwhile (nothing is judged: its removal takes over).
    bool InitialiseConnection();
    // Waits for the chain to finish.
    void Join();
    // The grid shaped after the station's area records and given the panel type's settings, as
    // the initialisation leaves it, without controller traffic: what a change that did not
    // happen (a cancelled or refused edit) puts back.
    void DeriveGrid();
    // The same over the whole matrix, whatever the areas' extent: what areas are drawn on, so
    // that a new area can reach every line.
    void DeriveGridOnWholeMatrix();

    // The used extent of one axis: the end (origin + size, in 8 bits) of the enabled areas.
    static int UsedExtent(bool touchEnabled, int touchOrigin, int touchSize, bool keyEnabled, int keyOrigin,
                          int keySize);

  private:
    void DeviceInitialisation();
    void GridReset();
    int ReadConfiguration(AreaPair& areas);
    void ShapeGrid(const AreaPair& areas, bool onWholeMatrix);
    void ReportIdentityFault(int code);
    bool StartThread(std::mutex& mutex, std::unique_ptr<boost::thread>& handle, std::function<void()> body);
    static void JoinThread(std::mutex& mutex, std::unique_ptr<boost::thread>& handle);

    ObjectProtocol& protocol_;
    grid::CColorGrid& grid_;
    AreaRecords& areas_;
    const CRegEditClass& store_;
    // The panel type's settings are applied to the grid after the station settings are loaded:
    // the grid's new shape has cleared them.
    const StationParameters& parameters_;
    StartupView& view_;
    std::function<void()> startAcquisition_;
    ResourceExhaustion& exhaustion_;
    StationEvents* events_ = nullptr;

    std::mutex deviceInitMutex_;
    std::unique_ptr<boost::thread> deviceInit_;
    std::mutex gridResetMutex_;
    std::unique_ptr<boost::thread> gridReset_;
};

}  // namespace zx
