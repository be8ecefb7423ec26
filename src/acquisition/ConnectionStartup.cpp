#include "acquisition/ConnectionStartup.h"

#include <QLoggingCategory>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "acquisition/PanelSettingsOnGrid.h"
#include "acquisition/ScreenLimitsOnGrid.h"
#include "device/controller/FrameStream.h"
#include "device/controller/ObjectProtocol.h"
#include "device/controller/PanelAreas.h"
#include "device/controller/ProtocolResult.h"
#include "device/controller/SignalLimits.h"
#include "params/AreaValidation.h"
#include "params/StationSettingsLoader.h"

namespace zx {

namespace {
Q_LOGGING_CATEGORY(lcController, "zentrix2.controller", QtWarningMsg)
}  // namespace

ConnectionStartup::ConnectionStartup(ObjectProtocol& protocol, grid::CColorGrid& grid, AreaRecords& areas,
                                     const CRegEditClass& store, const StationParameters& parameters,
                                     StartupView& view, std::function<void()> startAcquisition,
                                     ResourceExhaustion& exhaustion)
    : protocol_(protocol),
      grid_(grid),
      areas_(areas),
      store_(store),
      parameters_(parameters),
      view_(view),
      startAcquisition_(std::move(startAcquisition)),
      exhaustion_(exhaustion) {}

ConnectionStartup::~ConnectionStartup() {
    Join();
}

// A thread of a kind starts only when none of that kind runs; a finished one is joined first.
bool ConnectionStartup::StartThread(std::mutex& mutex, std::unique_ptr<boost::thread>& handle,
                                    std::function<void()> body) {
    std::lock_guard lock(mutex);
    if (handle && !handle->try_join_for(boost::chrono::milliseconds(0))) return false;
    return exhaustion_.Run("start-up", [&] {
        handle = std::make_unique<boost::thread>([this, body = std::move(body)] { exhaustion_.Run("start-up", body); });
    });
}

bool ConnectionStartup::Start() {
    return StartThread(deviceInitMutex_, deviceInit_, [this] { DeviceInitialisation(); });
}

void ConnectionStartup::JoinThread(std::mutex& mutex, std::unique_ptr<boost::thread>& handle) {
    std::unique_ptr<boost::thread> thread;
    {
        std::lock_guard lock(mutex);
        thread.swap(handle);
    }
    if (thread && thread->get_id() != boost::this_thread::get_id()) thread->join();
}

// The device-initialisation thread may still start the grid-reset thread: it goes first.
void ConnectionStartup::Join() {
    JoinThread(deviceInitMutex_, deviceInit_);
    JoinThread(gridResetMutex_, gridReset_);
}

void ConnectionStartup::DeviceInitialisation() {
    boost::this_thread::sleep_for(boost::chrono::milliseconds(kSettleDelay.count()));
    if (!InitialiseConnection()) return;
    StartThread(gridResetMutex_, gridReset_, [this] { GridReset(); });
}

void ConnectionStartup::GridReset() {
    grid_.SetBanner("", false, grid::COLOUR_RED);
    view_.RepaintGrid();
    startAcquisition_();
}

int ConnectionStartup::UsedExtent(bool touchEnabled, int touchOrigin, int touchSize, bool keyEnabled,
                                  int keyOrigin, int keySize) {
    const int touchEnd = (touchOrigin + touchSize) & 0xFF;
    const int keyEnd = (keyOrigin + keySize) & 0xFF;
    if (touchEnabled && keyEnabled) return std::max(touchEnd, keyEnd);
    if (touchEnabled) return touchEnd;
    if (keyEnabled) return keyEnd;
    return 0;
}

void ConnectionStartup::ShapeGrid(const AreaPair& areas, bool onWholeMatrix) {
    const AreaSetting& touch = areas.touch;
    const AreaSetting& key = areas.key;
    const int yExtent = onWholeMatrix ? kStreamYLines
                                    : UsedExtent(touch.ENABLE, touch.YORIGN, touch.YSIZE, key.ENABLE,
                                                 key.YORIGN, key.YSIZE);
    const int xExtent = onWholeMatrix ? kStreamXLines
                                    : UsedExtent(touch.ENABLE, touch.XORIGN, touch.XSIZE, key.ENABLE,
                                                 key.XORIGN, key.XSIZE);
    const auto guard = grid_.Lock();
    // The groups of an earlier connection go first: group 0 is only added to a grid without
    // groups, and the controller's areas may have changed since.
    grid_.ClearGroups();
    grid_.SetSize(kStreamYLines, kStreamXLines);
    grid_.SetSize(yExtent, xExtent);
    grid_.SetAllValues(0);
    const bool wholeMatrix = touch.XORIGN == 0 && touch.YORIGN == 0 && touch.XSIZE == kStreamXLines &&
                             touch.YSIZE == kStreamYLines;
    if (!wholeMatrix) {
        grid_.AddGroup(touch.XORIGN, touch.YORIGN, touch.XSIZE, touch.YSIZE, 0);
        grid_.ApplyGroup(0, true);
        grid_.SetGroupThresholds(touch.THRESUPPER, touch.THRESLOWER, 0);
    }
    if (key.ENABLE) {
        grid_.AddGroup(key.XORIGN, key.YORIGN, key.XSIZE, key.YSIZE, 1);
        grid_.ApplyGroup(1, true);
        grid_.SetGroupThresholds(touch.THRESUPPER, touch.THRESLOWER, 1);
        grid_.ApplyStatus(key.YORIGN, key.XORIGN, key.YORIGN + key.YSIZE - 1, key.XORIGN + key.XSIZE - 1,
                          grid::NS_MASK, grid::NS_MASK, grid::OP_ASSIGN);
    }
}

void ConnectionStartup::DeriveGrid() {
    ShapeGrid(areas_.Get(), false);
    ApplyPanelSettings(parameters_, grid_);
}

void ConnectionStartup::DeriveGridOnWholeMatrix() {
    ShapeGrid(areas_.Get(), true);
    ApplyPanelSettings(parameters_, grid_);
}

// The start-up goes on after a faulty information block: with a stored CRC that disagrees the
// block is kept as read, and the check of the areas then says what the controller really holds.
void ConnectionStartup::ReportIdentityFault(int code) {
    const auto device = protocol_.Device();
    char text[128];
    nlohmann::json event;
    if (code == result::kCrcMismatch && device) {
        std::snprintf(
            text, sizeof text, "controller information block CRC mismatch: stored 0x%06X, computed 0x%06X",
            static_cast<unsigned>(device->StoredCrc()), static_cast<unsigned>(device->ComputedCrc()));
        event = MakeEvent<"error">({{"source", "controller"},
                                    {"code", code},
                                    {"storedCrc", device->StoredCrc()},
                                    {"computedCrc", device->ComputedCrc()},
                                    {"message", text}});
    } else {
        std::snprintf(text, sizeof text, "controller information block not read (code %d)", code);
        event = MakeEvent<"error">({{"source", "controller"}, {"code", code}, {"message", text}});
    }
    qCWarning(lcController).noquote() << QString::fromUtf8(text);
    if (events_ != nullptr) events_->Emit(event);
}

// Step 1 and 2: the information block, then the areas and limits into a copy of the records.
int ConnectionStartup::ReadConfiguration(AreaPair& areas) {
    const int identity = protocol_.ReadInformationBlock();
    PanelAreas panel(protocol_);
    SignalLimits limits(protocol_);
    panel.ReadTouchArea(areas.touch);  // a failed read leaves the previous values
    limits.ReadTouchLimits(areas.touch);
    panel.ReadKeyArea(areas.key);
    limits.ReadKeyLimits(areas.key);
    return identity;
}

bool ConnectionStartup::InitialiseConnection() {
    // A command's requests wait for the start-up's, and the start-up for a command's.
    const auto owner = protocol_.TakeLink();
    const UsbTransport& link = protocol_.Transport();
    AreaPair areas;
    int identity = 0;
    // What is read must come from one working link from start to end, answer by answer. A
    // controller that went away meanwhile gave no configuration: nothing is judged or shown,
    // and its removal or link error leads to the replug countdown, which lets the start-up's
    // requests go and takes over. When a new link works by then (a replug in the meantime,
    // possibly one still being opened), that controller is read from the beginning.
    for (int attempt = 1;; ++attempt) {
        const std::shared_ptr<ControllerDevice> device = protocol_.Device();
        const std::uint64_t releases = link.ResponseReleases();
        areas = areas_.Get();
        identity = ReadConfiguration(areas);
        const bool released = link.ResponseReleases() != releases;
        if (!released && device && device == protocol_.Device() && !link.LinkLost()) break;
        if (released) {
            qCInfo(lcController) << "connection start-up stopped by the replug countdown";
            return false;
        }
        if (link.LinkLost()) boost::this_thread::sleep_for(boost::chrono::milliseconds(kSettleDelay.count()));
        if (link.LinkLost() || attempt == kReadAttempts) {
            qCInfo(lcController) << "controller lost during the connection start-up";
            return false;
        }
    }
    if (identity != 0) ReportIdentityFault(identity);
    areas_.Set(areas);

    const auto device = protocol_.Device();
    ControllerMatrix matrix;
    if (device) matrix = {device->MatrixX(), device->MatrixY(), device->VersionByte()};
    const AreaValidation check = ValidateAreaSettings(areas.touch, areas.key, matrix);
    if (check.code != 0) {
        view_.ConfigurationRefused(check.message + kFatalSuffix);
        return false;
    }

    ShapeGrid(areas, false);
    if (device) view_.ConnectionReady(*device);

    const StationSettings settings = LoadStationSettings(store_);
    const PlacementSettings placement = LoadPlacementSettings(store_);
    grid_.SetScreenLimits(ToGridScreenLimits(settings.screenLimits));
    // Reshaping the grid cleared the panel type's settings: test modes, adjacent percentages,
    // sample limits and marks come back from the station's record.
    ApplyPanelSettings(parameters_, grid_);
    view_.SettingsLoaded(settings, placement);
    view_.RepaintGrid();
    return true;
}

}  // namespace zx
