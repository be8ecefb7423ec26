#include "app/window/CZentrix2Dlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "acquisition/DevicePresence.h"
#include "acquisition/Station.h"
#include "app/ApplicationIcon.h"
#include "app/ExitCode.h"
#include "app/gridview/CColorGridWidget.h"
#include "app/window/CStatusBarEx.h"
#include "app/window/CommandIds.h"
#include "app/gridview/GridMessageRouter.h"
#include "app/QtOperatorMessages.h"
#include "app/commands/SettingsPause.h"
#include "app/devices/StationDevices.h"
#include "app/window/StationMenus.h"
#include "app/devices/StationOutputs.h"
#include "app/devices/WindowHotplug.h"
#include "app/devices/WindowPresenceView.h"
#include "app/devices/WindowScannerInput.h"
#include "app/adjacent/AdjacentCommands.h"
#include "app/adjacent/CAdjacentDlg.h"
#include "app/areas/AreaCommands.h"
#include "app/commands/ParameterFileCommand.h"
#include "app/marks/NodeMarks.h"
#include "app/nodelimits/NodeLimitsCommand.h"
#include "app/placement/PlaceTriggerCommand.h"
#include "app/samples/SampleLimitsCommand.h"
#include "app/scannersettings/CScannerSettingDlg.h"
#include "app/screenlimits/ScreenLimitsEdit.h"
#include "app/tuning/GainTuning.h"
#include "app/tuning/SensorTuning.h"
#include "app/yield/YieldWindow.h"
#include "params/PanelTypeStore.h"
#include "records/FrameCapture.h"
#include "tools/AboutTexts.h"
#include "tools/CAboutDlg.h"
#include "tools/TutorialLocations.h"
#include "tools/UpdateCheckCommand.h"
#include "tools/UpdateServerSetting.h"

namespace zx {

namespace {

constexpr int kRestoredWidth = 1024;  // the size the window takes when the operator un-maximises it
constexpr int kRestoredHeight = 768;

constexpr grid::Colour kWhite = 0xFFFFFF;
constexpr grid::Colour kGrey = 0x808080;
constexpr grid::Colour kGreen = 0x008000;
constexpr grid::Colour kDarkRed = 0x000080;
constexpr int kPaneState = 0;
constexpr int kPaneStatistics = 1;
constexpr int kPaneSystem = 2;
constexpr int kPaneBuzzer = 3;  // whether the result output sounds the buzzer
constexpr int kBuzzerWidth = 130;
constexpr grid::Colour kBuzzerOn = 0x0060FF;  // orange (COLORREF)
const char* const kBuzzerOnText = "蜂鸣器：响";
const char* const kBuzzerOffText = "蜂鸣器：关";
constexpr int kStatisticsWidth = 400;
constexpr int kStatisticsWideWidth = 600;  // while the screen limits are enabled

const char* const kTitleConnected = "Zentrix2 - 设备已连接";
const char* const kTitleDisconnected = "Zentrix2 - 设备未连接";
const char* const kStateConnected = "设备已连接";
const char* const kStateDisconnected = "设备未连接";
const char* const kSystemName = "通用触摸屏测试系统";
const char* const kUnsettledPlacement = "产品在判定稳定前被取走：判为 FAIL（未稳定）";
const char* const kResourcesExhausted = "系统资源不足，测试站已停止（结果输出已关闭），程序即将退出：\n";
// A simulated panel must never pass for a real one: the mark goes wherever the operator looks.
const char* const kSimulationMark = " [模拟]";
const char* const kTitleSuffixGap = "        ";  // eight spaces before the statistics text
const char* const kSaved = "保存成功！";
const char* const kSaveFailed = "保存失败！";

}  // namespace

CZentrix2Dlg::CZentrix2Dlg(const StartupOptions& options, QWidget* parent)
    : CZentrix2Dlg(options, nullptr, parent) {}

CZentrix2Dlg::CZentrix2Dlg(const StartupOptions& options, OperatorMessages& messages, QWidget* parent)
    : CZentrix2Dlg(options, &messages, parent) {}

CZentrix2Dlg::CZentrix2Dlg(const StartupOptions& options, OperatorMessages* messages, QWidget* parent)
    : QDialog(parent),
      options_(options),
      ownMessages_(messages == nullptr ? std::make_unique<QtOperatorMessages>() : nullptr),
      messages_(messages == nullptr ? *ownMessages_ : *messages) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(options_.simulate ? QStringLiteral("Zentrix2") + QString::fromUtf8(kSimulationMark)
                                     : QStringLiteral("Zentrix2"));
    // A resizable top-level window with minimise and maximise buttons, not a fixed dialog box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(ApplicationIcon());
    resize(kRestoredWidth, kRestoredHeight);
    BuildWindow();
    ConnectCommands();
    ShowDisconnected();
}

CZentrix2Dlg::~CZentrix2Dlg() {
    ShutdownStation();
    grid_->SetGrid(nullptr);
}

void CZentrix2Dlg::BuildWindow() {
    menus_ = std::make_unique<StationMenus>(this);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    grid_ = new CColorGridWidget(client_);
    gridMessages_ = new GridMessageRouter(*grid_, this);
    statusBar_ = new CStatusBarEx({160, kStatisticsWidth, -1, kBuzzerWidth}, client_);
    client_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menus_->Bar());
    layout->addWidget(client_);
}

void CZentrix2Dlg::ConnectCommands() {
    using namespace command;
    connect(menus_->Edit(), &QMenu::aboutToShow, this, &CZentrix2Dlg::UpdateEditMenu);
    connect(menus_->GridContext(), &QMenu::aboutToShow, this, &CZentrix2Dlg::UpdateContextMenu);
    const auto on = [this](int id, auto slot) {
        connect(menus_->Action(id), &QAction::triggered, this, slot);
    };
    on(kOpenParameterFile, [this] {
        if (!parameterFile_) return;
        parametersNote_.clear();
        ShowSystemPane();
        parameterFile_->Open();
    });
    on(kSaveParameterFile, [this] {
        if (parameterFile_) parameterFile_->Save();
    });
    on(kSampleLimits, [this] {
        if (sampleLimits_) sampleLimits_->Open();
    });
    on(kSampleTest, [this] {
        if (sampleLimits_) sampleLimits_->ToggleSampleTest();
        grid_->update();
    });
    on(kPlaceTrigger, [this] {
        if (placeTrigger_) placeTrigger_->Open();
    });
    on(kBuzzerEnable, [this] {
        if (station_) station_->Bridge().toggleEnabledOutput();
    });
    on(kBuzzerInvert, [this] {
        if (station_) station_->Bridge().toggleInvertedOutput();
    });
    on(kNumberFromOne, [this] { ToggleNumberingBase(); });
    for (int style = 0; style < 4; ++style)
        on(kStyleColour + style, [this, style] { SetDisplayStyle(style); });
    on(kTouchArea, [this] {
        if (areaCommands_) areaCommands_->EditTouchArea();
    });
    on(kKeyArea, [this] {
        if (areaCommands_) areaCommands_->EditKeyArea();
    });
    on(kMarkRegion, [this] { gridMessages_->BeginMarkRegion(); });
    on(kRestoreDefaults, [this] {
        if (areaCommands_) areaCommands_->RestoreDefaults();
    });
    on(kDifferenceMode, [this] { ToggleDifferenceMode(); });
    on(kCaptureFrame, [this] { CaptureFrame(); });
    on(kAdjacentArea, [this] { AdjacentAreaCommand(); });
    on(kAdjacentEnable, [this] {
        if (adjacent_) adjacent_->ToggleTest();
    });
    on(kScreenLimits, [this] { ScreenLimitsCommand(); });
    on(kGainTuning, [this] { GainTuningCommand(); });
    on(kSensorTuning, [this] { SensorTuningCommand(); });
    on(kUpdateCheck, [this] { CheckForUpdate(); });
    on(kAbout, [this] { ShowAbout(); });
    for (const Tutorial& tutorial : Tutorials()) {
        on(tutorial.command, [this, &tutorial] { OpenTutorial(tutorial); });
    }
    on(kScannerSettings, [this] { ShowScannerSettings(); });
    on(kYieldView, [this] { ShowYieldWindow(); });
    on(kAboutWindow, [this] {
        CAboutDlg about(this);  // the bare window: no versions, no history
        about.exec();
    });
    // A double-clicked node in the sample test: its limits by hand, once the mouse handler is done.
    connect(gridMessages_, &GridMessageRouter::sampleNodeChosen, this, [this](int, int y, int x) {
        if (nodeLimits_) nodeLimits_->Open(y, x);
    });
    connect(
        grid_, &CColorGridWidget::gridMenu, this,
        [this](const QPoint& at) {
            if (station_) menus_->GridContext()->popup(at);  // WM_GRID_MENU
        },
        Qt::QueuedConnection);

    const auto queued = Qt::QueuedConnection;
    connect(&notices_, &StationNotices::configurationRefused, this, &CZentrix2Dlg::OnConfigurationRefused,
            queued);
    connect(&notices_, &StationNotices::connectionReady, this, &CZentrix2Dlg::ShowConnected, queued);
    connect(&notices_, &StationNotices::connectionReady, this, &CZentrix2Dlg::LoadStartupParameters, queued);
    connect(
        &notices_, &StationNotices::screenLimitsEnabled, this,
        [this](bool wide) {
            statusBar_->SetPaneWidth(kPaneStatistics, wide ? kStatisticsWideWidth : kStatisticsWidth);
        },
        queued);
    connect(
        &notices_, &StationNotices::repaintRequested, this,
        [this] {
            notices_.RepaintHandled();
            grid_->update();
        },
        queued);
    connect(&notices_, &StationNotices::limitShow, this, &CZentrix2Dlg::OnLimitShow, queued);
    connect(&notices_, &StationNotices::limitShow2, this, &CZentrix2Dlg::OnLimitShow2, queued);
    connect(&notices_, &StationNotices::linkError, this, &CZentrix2Dlg::OnLinkError, queued);
    connect(&notices_, &StationNotices::stationError, this, &CZentrix2Dlg::OnStationError, queued);
    connect(&notices_, &StationNotices::resourcesExhausted, this, &CZentrix2Dlg::OnResourcesExhausted, queued);
    connect(&notices_, &StationNotices::resultOutput, this, &CZentrix2Dlg::ShowBuzzer, queued);
    connect(
        &notices_, &StationNotices::placementSettled, this,
        [this](bool settled) {
            placementProblem_ = settled ? QString() : QString::fromUtf8(kUnsettledPlacement);
            ShowSystemPane();
        },
        queued);
    connect(
        &notices_, &StationNotices::settingsStoreFailed, this,
        [this](const QString& message) {
            storeFailure_ = message;
            ShowSystemPane();
        },
        queued);
    connect(
        &notices_, &StationNotices::settingsStoreWorksAgain, this,
        [this] {
            storeFailure_.clear();
            ShowSystemPane();
        },
        queued);
    connect(
        &notices_, &StationNotices::databaseFailed, this,
        [this](const QString& message) {
            databaseFailure_ = message;
            ShowSystemPane();
        },
        queued);
    connect(
        &notices_, &StationNotices::databaseWorksAgain, this,
        [this] {
            databaseFailure_.clear();
            ShowSystemPane();
        },
        queued);
}

// ---- window initialisation, layout, closing ------------------------------------------------

void CZentrix2Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (initialised_) return;
    initialised_ = true;
    if (isMaximized()) QTimer::singleShot(kWindowManagerWait, this, &CZentrix2Dlg::FillScreenUnlessMaximised);
    InitialiseStation();
}

// Maximising is the window manager's work; without one (a kiosk session started straight on the
// X server) the window would stay at its restored size in the middle of the screen. Whatever
// still does not cover the screen a moment after the start is given the screen's free area.
void CZentrix2Dlg::FillScreenUnlessMaximised() {
    if (!isMaximized() || screen() == nullptr) return;
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.width() * 10 >= available.width() * 9 && frame.height() * 10 >= available.height() * 9) return;
    setGeometry(available);
}

void CZentrix2Dlg::InitialiseStation() {
    try {
        devices_ = std::make_unique<StationDevices>(options_);
    } catch (const std::exception& e) {
        // The window stays open, disconnected, so the operator can read the reason and close it.
        SetConnectionTitle(false);
        ShowMessage(OperatorMessage::Icon::Error, QString::fromUtf8(e.what()));
        return;
    }
    CRegEditClass store(devices_->StoreFile());
    store.SetListener(&notices_);
    station_ =
        std::make_unique<Station>(devices_->Usb(), devices_->Hid(), std::move(store), notices_, &notices_);
    station_->Exhaustion().SetHandler(
        [this](const std::string& message) { emit notices_.resourcesExhausted(QString::fromStdString(message)); });
    WireStation();
    if (options_.difference) ToggleDifferenceMode();
    station_->OpenBridge();  // a missing bridge only silences the buzzer
    // Device changes come from the simulator's virtual devices or from udev; the presence
    // handling opens the controller and sets the title and the disconnected state.
    // The scenario's unplug and replug times count from here, as in a headless run.
    hotplug_ = std::make_unique<WindowHotplug>(*devices_);
    presence_->StartUp(hotplug_->Source());
    hotplug_->PlayTimeline(this);
}

void CZentrix2Dlg::WireStation() {
    outputs_ = std::make_unique<StationOutputs>(*station_, devices_->RecordFolder(), devices_->DatabaseFile(),
                                                &notices_);
    parameterFile_ = std::make_unique<ParameterFileCommand>(*this, *station_, messages_);
    sampleLimits_ =
        std::make_unique<SampleLimitsCommand>(*this, *station_, messages_, [this] { grid_->update(); });
    nodeLimits_ = std::make_unique<NodeLimitsCommand>(*this, *station_, messages_);
    placeTrigger_ = std::make_unique<PlaceTriggerCommand>(
        *this, *station_, notices_, messages_,
        [this](const PlacementSettings& placement) { outputs_->ApplyPlacement(placement); });
    areaCommands_ = std::make_unique<AreaCommands>(
        *station_, messages_,
        [this](const GroupSetting::Values& values) -> std::optional<GroupSetting::Values> {
            GroupSetting dialog(values, messages_, this);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.Accepted();
        },
        [this] { grid_->update(); });
    nodeMarks_ = std::make_unique<NodeMarks>(*station_, messages_);
    connect(gridMessages_, &GridMessageRouter::areaSelectionEnded, this,
            [this](int wParam, int lParam) { areaCommands_->OnSelectionEnded(wParam, lParam); });
    connect(gridMessages_, &GridMessageRouter::thresholdNodeChosen, this,
            [this](int group, int, int) { areaCommands_->OnThresholdNode(group); });
    connect(gridMessages_, &GridMessageRouter::nodeMarked, this,
            [this](int group, std::uint32_t oldStatus, int y, int x) {
                nodeMarks_->OnMark(group, oldStatus, y, x);
                grid_->update();
            });
    startupParametersDue_ = !options_.parametersFile.isEmpty();
    // No panel is judged with the set-up the file is about to replace.
    if (startupParametersDue_) station_->DeferAcquisitionStart();
    scanner_ = std::make_unique<WindowScannerInput>(*this, outputs_->Triggers(), *devices_, messages_,
                                                    [this](const QString& problem) {
                                                        scannerProblem_ = problem;
                                                        ShowSystemPane();
                                                    });
    notices_.SetSettingsHandler([this](const StationSettings& settings, const PlacementSettings& placement) {
        outputs_->ApplySettings(settings, placement);
        scanner_->ConnectionInitialised(settings.scanner);
    });
    presenceView_ = std::make_unique<WindowPresenceView>(
        *this, WindowPresenceView::Actions{
                   [this](bool connected) { SetConnectionTitle(connected); }, [this] { grid_->update(); },
                   [this] {
                       ShowDisconnected();
                       // The statistics of the lost controller's last frame leave the title too.
                       setWindowTitle(BaseTitle());
                   },
                   [this] { menus_->SetDeviceMenusEnabled(false); },
                   [this](const std::string& text) {
                       ShowMessage(OperatorMessage::Icon::Warning, QString::fromStdString(text));
                   }});
    presence_ =
        std::make_unique<DevicePresence>(*station_, *presenceView_, [this](std::function<void()> work) {
            QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
        });
    adjacent_ = std::make_unique<AdjacentCommands>(
        station_->Grid(), station_->Areas(), station_->Parameters(),
        [this](const AdjacentScope& scope) -> std::optional<int> {
            CAdjacentDlg dialog(scope, station_->Grid().GetNumberingBase(), messages_, this);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.Percent();
        });
    connect(gridMessages_, &GridMessageRouter::adjacentRegionChosen, this,
            [this](int y1, int x1, int y2, int x2) {
                adjacent_->Rectangle(y1, x1, y2, x2);
                grid_->update();
            });
    connect(gridMessages_, &GridMessageRouter::adjacentNodeChosen, this, [this](int, int y, int x) {
        adjacent_->Node(y, x);
        grid_->update();
    });
    // A controller whose information block cannot be read or checked is named in a message box,
    // once for each connection: the trace alone goes unseen at the station.
    station_->Startup().SetEvents(&notices_);
    station_->Step().SetRepaint([this] { notices_.RepaintGrid(); });
    station_->Grid().SetListener(&notices_);
    grid_->SetAcquisitionRunning([this] { return station_->Acquisition().Running(); });
    grid_->SetGrid(&station_->Grid());
}

void CZentrix2Dlg::ShutdownStation() {
    if (shutDown_) return;
    shutDown_ = true;
    if (hotplug_) hotplug_->Stop();        // no device changes after this
    if (scanner_) scanner_->Shutdown();    // no scans after this
    if (presence_) presence_->Shutdown();  // ends a countdown and joins the presence threads
    if (station_) station_->Shutdown();
}

void CZentrix2Dlg::done(int result) {
    ShutdownStation();
    if (yield_) yield_->close();
    QDialog::done(result);
}

void CZentrix2Dlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Space:
            event->accept();  // never closes the window
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool CZentrix2Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayOutClient();
    return QDialog::eventFilter(watched, event);
}

void CZentrix2Dlg::LayOutClient() {
    const int cx = client_->width();
    const int cy = client_->height();
    grid_->setGeometry(0, 0, std::max(cx - 2, 0), std::max(cy - kStatusBarHeight, 0));
    statusBar_->setGeometry(0, cy - kStatusBarHeight, cx, kStatusBarHeight);
    statusBar_->update();
}

// ---- connection state, title and status bar -----------------------------------------------

QString CZentrix2Dlg::BaseTitle() const {
    QString title = QString::fromUtf8(connected_ ? kTitleConnected : kTitleDisconnected);
    if (options_.simulate) title += QString::fromUtf8(kSimulationMark);
    return title;
}

void CZentrix2Dlg::SetConnectionTitle(bool connected) {
    connected_ = connected;
    setWindowTitle(BaseTitle());
}

void CZentrix2Dlg::ShowConnected() {
    statusBar_->SetPaneText(kPaneState, QString::fromUtf8(kStateConnected));
    statusBar_->SetPaneAlignment(kPaneState, CStatusBarEx::kCentre);
    statusBar_->SetPaneTextColour(kPaneState, kWhite);
    statusBar_->SetPaneBackColour(kPaneState, kGreen);
    statusBar_->SetPaneFillMode(kPaneState, CStatusBarEx::kSolid);
    menus_->SetDeviceMenusEnabled(true);
}

void CZentrix2Dlg::ShowDisconnected() {
    const QString texts[] = {QString::fromUtf8(kStateDisconnected), QString()};
    for (int pane = kPaneState; pane <= kPaneStatistics; ++pane) {
        statusBar_->SetPaneText(pane, texts[pane]);
        statusBar_->SetPaneAlignment(pane, CStatusBarEx::kCentre);
        statusBar_->SetPaneTextColour(pane, kWhite);
        statusBar_->SetPaneBackColour(pane, kGrey);
        statusBar_->SetPaneFillMode(pane, CStatusBarEx::kSolid);
    }
    ShowSystemPane();
    ShowBuzzer(buzzerOn_);
    menus_->SetDeviceMenusEnabled(false);
}

// The state of the result output as last written to the bridge: the operator sees that the
// buzzer sounds (or why it stays silent) without having to hear it.
void CZentrix2Dlg::ShowBuzzer(bool on) {
    buzzerOn_ = on;
    statusBar_->SetPaneText(kPaneBuzzer, QString::fromUtf8(on ? kBuzzerOnText : kBuzzerOffText));
    statusBar_->SetPaneAlignment(kPaneBuzzer, CStatusBarEx::kCentre);
    statusBar_->SetPaneTextColour(kPaneBuzzer, kWhite);
    statusBar_->SetPaneBackColour(kPaneBuzzer, on ? kBuzzerOn : kGrey);
    statusBar_->SetPaneFillMode(kPaneBuzzer, CStatusBarEx::kSolid);
}

// The system name, or while the settings store fails, why it fails: a full disk must not go
// unnoticed until the next start runs on lost settings. Next in line: a records database that
// cannot be written, keyboards the scanner cannot read, a product taken away unsettled; then the
// parameter file --params loaded.
void CZentrix2Dlg::ShowSystemPane() {
    const QString mark = options_.simulate ? QString::fromUtf8(kSimulationMark) : QString();
    const QString problem = !storeFailure_.isEmpty()      ? storeFailure_
                            : !databaseFailure_.isEmpty() ? databaseFailure_
                            : !scannerProblem_.isEmpty()  ? scannerProblem_
                                                          : placementProblem_;
    const bool failing = !problem.isEmpty();
    const bool note = !failing && !parametersNote_.isEmpty();
    statusBar_->SetPaneText(kPaneSystem, failing ? problem
                                         : note  ? parametersNote_ + mark
                                                 : QString::fromUtf8(kSystemName) + mark);
    statusBar_->SetPaneAlignment(kPaneSystem, failing || note ? CStatusBarEx::kLeft : CStatusBarEx::kRight);
    statusBar_->SetPaneTextColour(kPaneSystem, kWhite);
    statusBar_->SetPaneBackColour(kPaneSystem, failing ? kDarkRed : note ? kGreen : kGrey);
    statusBar_->SetPaneFillMode(kPaneSystem, CStatusBarEx::kSolid);
}

// --params: once, after the first connection, the file loads as "打开文件" would load it.
void CZentrix2Dlg::LoadStartupParameters() {
    if (!startupParametersDue_ || !parameterFile_ || shutDown_) return;
    startupParametersDue_ = false;
    parameterFile_->Load(options_.parametersFile, [this](const QString& loaded) {
        parametersNote_ = loaded + QStringLiteral(" ") + QFileInfo(options_.parametersFile).fileName();
        ShowSystemPane();
    });
}

void CZentrix2Dlg::OnConfigurationRefused(const QString& message) {
    ShowMessage(OperatorMessage::Icon::Error, message);
    done(kExitConfigurationRefused);
}

// WM_GRID_LIMIT_SHOW: the statistics text in the title, or the plain title.
void CZentrix2Dlg::OnLimitShow(int lParam) {
    if (!station_) return;
    setWindowTitle(lParam == 0 ? BaseTitle()
                               : BaseTitle() + QString::fromUtf8(kTitleSuffixGap) +
                                     QString::fromStdString(station_->Step().StatisticsText()));
}

// WM_GRID_LIMIT_SHOW2: the statistics text in pane 1, coloured by the verdict.
void CZentrix2Dlg::OnLimitShow2(int lParam) {
    if (lParam == 0 || !station_) return;
    statusBar_->SetPaneText(kPaneStatistics, QString::fromStdString(station_->Step().StatisticsText()));
    const std::string verdict = station_->Grid().GetVerdict();
    if (verdict == "PASS" || verdict == "FAIL") {
        statusBar_->SetPaneTextColour(kPaneStatistics, kWhite);
        statusBar_->SetPaneBackColour(kPaneStatistics, verdict == "PASS" ? kGreen : kDarkRed);
    }
}

// UM_LINK_ERROR: the controller link is gone; the presence handling shows it and starts the
// replug countdown.
void CZentrix2Dlg::OnLinkError() {
    if (presence_) presence_->OnLinkError();
    grid_->update();
}

void CZentrix2Dlg::OnStationError(const QString& message) {
    ShowMessage(OperatorMessage::Icon::Error, message);
}

// Out of memory or threads: the station stops first (acquisition ends, the result output goes
// off), then the operator reads why, then the window closes.
void CZentrix2Dlg::OnResourcesExhausted(const QString& message) {
    ShutdownStation();
    ShowMessage(OperatorMessage::Icon::Error, QString::fromUtf8(kResourcesExhausted) + message);
    done(kExitResourcesExhausted);
}

void CZentrix2Dlg::ShowMessage(OperatorMessage::Icon icon, const QString& text) {
    messages_.show({icon, std::nullopt, text, false});
}

// ---- menu commands -------------------------------------------------------------------------

void CZentrix2Dlg::UpdateEditMenu() {
    if (!station_) return;
    const std::uint8_t options = station_->Bridge().outputOptions();
    menus_->Action(command::kBuzzerEnable)->setChecked(options & 0x01);
    menus_->Action(command::kBuzzerInvert)->setChecked(options & 0x02);
    menus_->Action(command::kNumberFromOne)->setChecked(station_->Grid().GetNumberingBase() != 0);
    menus_->Action(command::kSampleTest)->setChecked(sampleLimits_->SampleTestOn());
    menus_->Action(command::kAdjacentEnable)->setChecked(adjacent_->TestEnabled());
    menus_->Action(command::kScreenLimits)
        ->setChecked(station_->Grid().GetScreenLimits().ScreenThresholdEnable != 0);
}

void CZentrix2Dlg::UpdateContextMenu() {
    if (!station_) return;
    menus_->Action(command::kStyleColour + station_->Grid().GetDisplayStyle())->setChecked(true);
    menus_->Action(command::kDifferenceMode)->setChecked(station_->Step().DifferenceMode());
    menus_->Action(command::kMarkRegion)->setEnabled(gridMessages_->MarkRegionAvailable());
}

// The style is the panel type's too (UICOLORMODE of its configuration byte): a parameter file
// saved afterwards keeps it.
void CZentrix2Dlg::SetDisplayStyle(int style) {
    if (!station_) return;
    SettingsPause pause(*station_, messages_);
    pause.Begin();
    station_->Grid().SetDisplayStyle(style);
    StationParameters& parameters = station_->Parameters();
    parameters.configuration.SetUICOLORMODE(style);
    PanelTypeStore(station_->Store()).Save(parameters.configuration, parameters.marks);
    grid_->update();
    pause.End();
}

void CZentrix2Dlg::ToggleNumberingBase() {
    if (!station_) return;
    grid::CColorGrid& grid = station_->Grid();
    grid.SetNumberingBase(1 - grid.GetNumberingBase());
    grid_->update();
}

// Difference mode shows each node's distance from the last frame taken before it was turned on,
// as text on white → red cells, and judges nothing.
void CZentrix2Dlg::ToggleDifferenceMode() {
    if (!station_) return;
    station_->SetDifferenceMode(!station_->Step().DifferenceMode());
    grid_->update();
}

void CZentrix2Dlg::AdjacentAreaCommand() {
    if (adjacent_) adjacent_->WholeTouchArea();
    grid_->update();
}

// The grid judges with the dialog's settings from the next frame; the statistics pane is wide
// while they go to the status bar, and keeps no statistics of earlier frames when they stop
// going there.
void CZentrix2Dlg::ScreenLimitsCommand() {
    if (!station_) return;
    const ScreenLimitSettings settings = ScreenLimitsEdit(this, *station_, messages_).Run();
    const bool inStatusBar = (settings.ViewMode & 4) != 0;
    statusBar_->SetPaneWidth(kPaneStatistics, inStatusBar ? kStatisticsWideWidth : kStatisticsWidth);
    if (!inStatusBar || settings.ScreenThresholdEnable == 0) {
        statusBar_->SetPaneText(kPaneStatistics, QString());
        statusBar_->SetPaneTextColour(kPaneStatistics, kWhite);
        statusBar_->SetPaneBackColour(kPaneStatistics, kGrey);
    }
    grid_->update();
}

TuningContext CZentrix2Dlg::Tuning() {
    return {this, *station_, messages_,
            [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }};
}

// After "OK" the controller restarts with its new gain; once it is back on the link the
// connection starts again, otherwise the station waits for it as after a removal.
void CZentrix2Dlg::GainTuningCommand() {
    if (!station_ || !connected_) return;
    GainTuning(Tuning(), [this](int resetResult) {
        if (resetResult == 0) {
            presence_->StartConnection();
        } else {
            SetConnectionTitle(false);
            presence_->StartReconnection();
        }
    }).Run();
}

void CZentrix2Dlg::SensorTuningCommand() {
    if (!station_ || !connected_) return;
    SensorTuning(Tuning()).Run();
}

void CZentrix2Dlg::ShowAbout() {
    // Only with a linked controller: the window shows its firmware version.
    if (!station_ || !connected_) return;
    const std::shared_ptr<ControllerDevice> device = station_->Transport().Device();
    if (!device || !device->Loaded()) return;
    auto* about = new CAboutDlg(this);  // modeless; each use opens another one
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->Fill(QString::fromStdString(FirmwareVersionText(device->VersionByte(), device->Build())),
                QString::fromStdString(ProgramVersionText(kProgramVersion)));
    about->show();
}

CRegEditClass CZentrix2Dlg::SettingsStore() const {
    return CRegEditClass(devices_ ? devices_->StoreFile() : CRegEditClass::DefaultStoreFile());
}

void CZentrix2Dlg::OpenTutorial(const Tutorial& tutorial) {
    // The desktop's viewer opens it; whether it could is not checked (it tells the user itself).
    QDesktopServices::openUrl(ReadTutorialLocation(SettingsStore(), tutorial));
}

// Acquisition rests while the dialog is open; the stored settings apply from the next key or
// byte on, the COM port from the next controller connection.
void CZentrix2Dlg::ShowScannerSettings() {
    if (!station_) return;
    station_->SuspendAcquisition();
    CScannerSettingDlg dialog(station_->Store(), devices_->Serial().AvailablePorts(), messages_, this);
    if (dialog.exec() == QDialog::Accepted) outputs_->ApplyScannerSettings(dialog.Settings());
    if (const std::string failure = station_->RestartAcquisition(); !failure.empty())
        ShowMessage(OperatorMessage::Icon::Error, QString::fromStdString(failure));
}

// The yield window reads the station's own SQLite file beside the records writer; acquisition
// goes on. One window: the command brings it back to the front.
void CZentrix2Dlg::ShowYieldWindow() {
    YieldWindow* window = yield_.data();
    if (window == nullptr) {
        window = new YieldWindow(devices_ ? devices_->DatabaseFile() : StationDevices::DatabaseFileFor(options_), this);
        yield_ = window;
    } else if (window->isVisible()) {
        window->Refresh();  // a first show asks by itself
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void CZentrix2Dlg::CheckForUpdate() {
    // Acquisition rests while the check runs when a controller is linked.
    const bool paused = station_ && connected_;
    if (paused) station_->SuspendAcquisition();
    UpdateCheckCommand command(
        this, [this](const QString& text) { ShowMessage(OperatorMessage::Icon::Information, text); });
    command.Run(ReadUpdateServer(SettingsStore()), QDir::currentPath().toStdString());
    if (paused) station_->StartAcquisition();
}

void CZentrix2Dlg::CaptureFrame() {
    if (!station_) return;
    grid::CColorGrid& grid = station_->Grid();
    const std::string text = [&grid] {
        const auto guard = grid.Lock();  // readings and kinds of one frame
        return FrameCaptureText(grid.GetRawMatrix(), grid.GetStatusMatrix(), grid.YCount(), grid.XCount());
    }();

    QFileDialog dialog(this, QString(), QString::fromStdString(devices_->RecordFolder().string()),
                       QString::fromUtf8("数据文件(*.csv)"));
    // The dialog asks before it picks a file that exists; Yes there means replace it.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    if (text.empty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    if (const std::error_code error = SaveFrameCapture(path.toStdString(), text)) {
        // Never "saved" for a file that was not written.
        ShowMessage(OperatorMessage::Icon::Error, QString::fromUtf8(kSaveFailed) + QStringLiteral("\n") +
                                                      path + QStringLiteral(": ") +
                                                      QString::fromStdString(error.message()));
        return;
    }
    ShowMessage(OperatorMessage::Icon::Information, QString::fromUtf8(kSaved));
}

}  // namespace zx
