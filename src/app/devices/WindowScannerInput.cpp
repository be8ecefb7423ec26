/*
 * Owns the ScannerInput built on the station's keyboard and serial devices, with itself as the
 * view, plus a focus key filter on the window. A simulated scenario with scans also gets a
 * ScannerTimeline polled every 5 ms. Calls that may come from other threads are queued onto this
 * object's thread. Shutdown stops the timeline, drops the key filter and shuts the input down, and
 * the destructor runs it.
 */
#include "app/devices/WindowScannerInput.h"

#include <QTimer>
#include <QWidget>
#include <chrono>

#include "app/devices/FocusScannerKeys.h"
#include "app/devices/StationDevices.h"
#include "sim/scanner/ScannerTimeline.h"

namespace zx {

namespace {
constexpr int kTimelineTickMs = 5;  // how often a simulated run's scan times are looked at
}  // namespace

WindowScannerInput::WindowScannerInput(QWidget& window, ScanTriggers& triggers, StationDevices& devices,
                                       OperatorMessages& messages,
                                       std::function<void(const QString&)> showProblem)
    : QObject(nullptr),
      messages_(messages),
      showProblem_(std::move(showProblem)),
      input_(triggers, devices.Keyboard(), devices.Serial(), *this),
      focusKeys_(std::make_unique<FocusScannerKeys>(window, triggers)) {
    SimulatedDevices* simulated = devices.Simulated();
    // When the run is not simulated, or the scenario has no scans, there is no timeline and
    // timelineTimer_ stays null for Shutdown.
    if (simulated == nullptr || simulated->Scenario().scanner.empty()) return;
    // The scan times count from here, like the unplug and replug times.
    timeline_ = std::make_unique<sim::ScannerTimeline>(simulated->Keyboard(), simulated->Serial(),
                                                       simulated->Scenario().scanner);
    // A child of this object, so it is deleted with it.
    timelineTimer_ = new QTimer(this);
    const auto start = std::chrono::steady_clock::now();
    connect(timelineTimer_, &QTimer::timeout, this, [this, start] {
        timeline_->RunDue(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (timeline_->Finished()) timelineTimer_->stop();
    });
    timelineTimer_->start(kTimelineTickMs);
}

WindowScannerInput::~WindowScannerInput() {
    Shutdown();
}

void WindowScannerInput::ConnectionInitialised(const ScannerSettings& settings) {
    // The settings are copied into the closure, so the caller's object may be gone by the time it
    // runs.
    QMetaObject::invokeMethod(
        this, [this, settings] { input_.ConnectionInitialised(settings); }, Qt::QueuedConnection);
}

void WindowScannerInput::Shutdown() {
    if (timelineTimer_ != nullptr) timelineTimer_->stop();
    focusKeys_.reset();
    input_.Shutdown();
}

void WindowScannerInput::PortOpenFailed(const std::string& caption, const std::string& text) {
    messages_.show(
        {OperatorMessage::Icon::Error, QString::fromStdString(caption), QString::fromStdString(text), false});
}

void WindowScannerInput::KeyboardUnreadable(const std::string& message) {
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromStdString(message)] { showProblem_(text); }, Qt::QueuedConnection);
}

}  // namespace zx
