#pragma once
// Helpers of the main-window tests: a simulated station in a temporary folder with a scenario
// written for the test, operator messages caught as texts, and waiting on the event loop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "acquisition/Station.h"
#include "app/window/CStatusBarEx.h"
#include "app/window/CZentrix2Dlg.h"
#include "app/OperatorMessages.h"

namespace zx::testing_support {

class RecordingMessages final : public OperatorMessages {
  public:
    void show(const OperatorMessage& message) override { shown.push_back(message); }
    bool ask(const OperatorMessage& question) override {
        asked.push_back(question);
        return answer;
    }
    std::vector<OperatorMessage> shown;
    std::vector<OperatorMessage> asked;
    bool answer = false;  // to every question
};

// Runs the event loop until `done` holds or `ms` have passed; the result of `done`.
inline bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// A scenario without timing delays whose screen statistics go to the title and the status bar,
// with limits no panel of the tests exceeds: `extra` is merged over it.
inline nlohmann::json FastScenario(const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json s = {{"timing", {{"reportIntervalUs", 0}}},
                        {"settings",
                         {{"ScreenThreshold",
                           {{"ScreenThresholdEnable", 1},
                            {"ViewMode", 7},
                            {"RawdataMax", 65000},
                            {"RawdataMin", 0},
                            {"RawdataRange", 65000},
                            {"RawdataVariance", 65000},
                            {"RawdataRangeDiscardVarianceEnable", 0}}}}}};
    s.merge_patch(extra);
    return s;
}

// A main window on a simulated station, its folder and its messages.
struct SimulatedWindow {
    explicit SimulatedWindow(const nlohmann::json& scenario, bool writeScenario = true,
                             const QString& parametersFile = QString()) {
        const QString file = folder.filePath(QStringLiteral("scenario.json"));
        if (writeScenario) {
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(QByteArray::fromStdString(scenario.dump()));
        }
        StartupOptions options;
        options.simulate = true;
        options.scenarioFile = file;
        options.simulationFolder = folder.filePath(QStringLiteral("run"));
        options.parametersFile = parametersFile;
        window = std::make_unique<CZentrix2Dlg>(options, messages);
    }
    ~SimulatedWindow() { window.reset(); }

    QTemporaryDir folder;
    RecordingMessages messages;
    std::unique_ptr<CZentrix2Dlg> window;
};

// Frames are judged on: more than two after this moment.
inline bool FramesGoOn(Station& station) {
    const auto frames = station.Step().Frames();
    return WaitFor([&] { return station.Step().Frames() > frames + 2; });
}

// Shows the window and waits until its controller is connected and frames are judged.
inline bool ShownAndConnected(SimulatedWindow& w) {
    w.window->show();
    return WaitFor([&] {
        return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备已连接") &&
               w.window->GetStation()->Step().Frames() > 2;
    });
}

// Answers the next file dialogs the way the operator would: types `path` and accepts (an empty
// path cancels), and says Yes to a question such as "replace the existing file?".
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(QString path) : path_(std::move(path)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(20);
    }

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (path_.isEmpty()) {
                dialog->reject();
                return;
            }
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path_);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    }

    QString path_;
    QTimer timer_;
};
// Shows the window and waits until the start-up chain has shaped the grid and frames are judged.
inline void ShowConnected(SimulatedWindow& w) {
    w.window->show();
    ASSERT_TRUE(WaitFor([&] {
        return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备已连接") &&
               w.window->GetStation()->Step().Frames() > 2;
    })) << qPrintable(w.window->StatusBar()->PaneText(0));
}

// Waits until `more` frames have been judged after the call: acquisition runs.
inline bool FramesGoOn(SimulatedWindow& w, int more = 3) {
    const auto start = w.window->GetStation()->Step().Frames();
    return WaitFor([&] { return w.window->GetStation()->Step().Frames() >= start + more; });
}

}  // namespace zx::testing_support
