#pragma once
// The station's main test window: the live grid above the status bar, the menus, and the station
// behind them (device links, connection start-up, acquisition, verdict outputs, records).
//
// The station is created when the window is first shown (the run modes that only construct the
// window touch no device). Its threads talk to the window through StationNotices, queued. Closing
// the window stops acquisition and joins every station thread before anything goes away.

#include <QDialog>
#include <QPointer>
#include <chrono>
#include <memory>

#include "app/OperatorMessages.h"
#include "app/StartupOptions.h"
#include "app/window/StationNotices.h"
#include "app/tuning/TuningContext.h"

class QTimer;

namespace zx {

class AdjacentCommands;
class CColorGridWidget;
class CRegEditClass;
class AreaCommands;
class CStatusBarEx;
class NodeMarks;
class GridMessageRouter;
class DevicePresence;
class NodeLimitsCommand;
class ParameterFileCommand;
class PlaceTriggerCommand;
class QtOperatorMessages;
class SampleLimitsCommand;
class Station;
struct Tutorial;
class StationDevices;
class StationMenus;
class StationOutputs;
class WindowHotplug;
class WindowPresenceView;
class WindowScannerInput;
class YieldWindow;

class CZentrix2Dlg final : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kStatusBarHeight = 30;
    // How long a window manager may take to maximise the window at its start.
    static constexpr std::chrono::milliseconds kWindowManagerWait{1000};

    explicit CZentrix2Dlg(const StartupOptions& options, QWidget* parent = nullptr);
    // Operator messages go to `messages` instead of message boxes.
    CZentrix2Dlg(const StartupOptions& options, OperatorMessages& messages, QWidget* parent = nullptr);
    ~CZentrix2Dlg() override;

    const StartupOptions& startupOptions() const { return options_; }

    // The title without the statistics suffix: connection state and, in a simulated run, its mark.
    QString BaseTitle() const;

    // The parts of the window, for tests and tools; the station is null before the window was
    // shown and when its devices could not be created.
    Station* GetStation() const { return station_.get(); }
    StationDevices* Devices() const { return devices_.get(); }
    CColorGridWidget* GridWidget() const { return grid_; }
    // Where the grid's messages go: each flow connects its handler there.
    GridMessageRouter& GridMessages() const { return *gridMessages_; }
    // The area commands and dialogs; null before the station exists.
    AreaCommands* Areas() const { return areaCommands_.get(); }
    CStatusBarEx* StatusBar() const { return statusBar_; }
    QWidget* ClientArea() const { return client_; }
    StationMenus& Menus() const { return *menus_; }
    // The adjacent-node limits (null before the station exists).
    AdjacentCommands* Adjacent() const { return adjacent_.get(); }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CZentrix2Dlg(const StartupOptions& options, OperatorMessages* messages, QWidget* parent);
    void BuildWindow();
    void ConnectCommands();
    void InitialiseStation();
    void WireStation();
    void ShutdownStation();
    void LayOutClient();
    void FillScreenUnlessMaximised();

    void ShowConnected();
    void LoadStartupParameters();
    void ShowDisconnected();
    void ShowSystemPane();
    void ShowBuzzer(bool on);
    void SetConnectionTitle(bool connected);
    void OnConfigurationRefused(const QString& message);
    void OnLimitShow(int lParam);
    void OnLimitShow2(int lParam);
    void OnLinkError();
    void OnStationError(const QString& message);
    void OnResourcesExhausted(const QString& message);

    void UpdateEditMenu();
    void UpdateContextMenu();
    void SetDisplayStyle(int style);
    void ToggleNumberingBase();
    void ToggleDifferenceMode();
    void CaptureFrame();
    void AdjacentAreaCommand();
    void ScreenLimitsCommand();
    void GainTuningCommand();
    void SensorTuningCommand();
    TuningContext Tuning();
    void CheckForUpdate();
    void ShowAbout();
    void OpenTutorial(const Tutorial& tutorial);
    // The settings store of this run (a simulated run keeps its own).
    CRegEditClass SettingsStore() const;
    void ShowScannerSettings();
    void ShowYieldWindow();
    void ShowMessage(OperatorMessage::Icon icon, const QString& text);

    StartupOptions options_;
    std::unique_ptr<QtOperatorMessages> ownMessages_;
    OperatorMessages& messages_;

    std::unique_ptr<StationMenus> menus_;  // its menus and actions are children of the window
    QWidget* client_ = nullptr;
    CColorGridWidget* grid_ = nullptr;
    GridMessageRouter* gridMessages_ = nullptr;  // a child of the window
    CStatusBarEx* statusBar_ = nullptr;

    bool initialised_ = false;
    bool connected_ = false;
    bool shutDown_ = false;
    QString storeFailure_;  // why the settings store fails, empty while it works
    QString databaseFailure_;  // why the records database cannot be written, empty while it works
    QString scannerProblem_;  // why keyboard scanners cannot be read, empty while they can
    QString placementProblem_;  // the last product was taken away unsettled, empty once one settles
    bool startupParametersDue_ = false;  // --params waits for the first connection
    bool buzzerOn_ = false;  // the result output as last switched
    QString parametersNote_;  // --params loaded its file; until the operator opens another one
    QPointer<YieldWindow> yield_;  // a child window, made on first use

    // Declared in the order they depend on each other; ShutdownStation() runs before any goes.
    StationNotices notices_;
    std::unique_ptr<StationDevices> devices_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<StationOutputs> outputs_;
    std::unique_ptr<ParameterFileCommand> parameterFile_;
    std::unique_ptr<WindowScannerInput> scanner_;
    std::unique_ptr<SampleLimitsCommand> sampleLimits_;
    std::unique_ptr<NodeLimitsCommand> nodeLimits_;
    std::unique_ptr<PlaceTriggerCommand> placeTrigger_;
    std::unique_ptr<AreaCommands> areaCommands_;
    std::unique_ptr<NodeMarks> nodeMarks_;
    std::unique_ptr<WindowPresenceView> presenceView_;
    std::unique_ptr<DevicePresence> presence_;
    std::unique_ptr<AdjacentCommands> adjacent_;
    std::unique_ptr<WindowHotplug> hotplug_;
};

}  // namespace zx
