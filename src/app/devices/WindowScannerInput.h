#pragma once
// The main window's scanner: the keyboard reader and the COM port of ScannerInput, the focus
// path's key filter, and in a simulated run the scenario's scans. A port that cannot be
// opened is a message box ("COM InitPort Error"); keyboards that cannot be read are told once
// through `showProblem`, for the status bar.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/OperatorMessages.h"
#include "records/scanner/ScannerInput.h"

class QTimer;
class QWidget;

namespace zx {

class FocusScannerKeys;
class StationDevices;

namespace sim {
class ScannerTimeline;
}

class WindowScannerInput : public QObject, private ScannerInputView {
    Q_OBJECT

  public:
    WindowScannerInput(QWidget& window, ScanTriggers& triggers, StationDevices& devices,
                       OperatorMessages& messages, std::function<void(const QString&)> showProblem);
    ~WindowScannerInput() override;

    // From any thread: the settings a controller connection initialisation has just loaded;
    // handled on the window's thread.
    void ConnectionInitialised(const ScannerSettings& settings);
    void Shutdown();

  private:
    void PortOpenFailed(const std::string& caption, const std::string& text) override;
    void KeyboardUnreadable(const std::string& message) override;

    OperatorMessages& messages_;
    std::function<void(const QString&)> showProblem_;
    ScannerInput input_;
    std::unique_ptr<FocusScannerKeys> focusKeys_;
    std::unique_ptr<sim::ScannerTimeline> timeline_;
    QTimer* timelineTimer_ = nullptr;
};

}  // namespace zx
