#pragma once
// The tester self-test window (dialog 141): checks the tester's own controller board in seven
// steps on the self-test thread and writes a coloured report with repair advice. The grid shows
// the controller's reference values (step 6) and the nodes a finger has touched (step 7).
//
// The link is opened when the window is first shown (the run modes that only construct the
// window touch no device). The self-test thread reports to the window queued; closing the
// window stops a run and waits for its thread before anything goes away.

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>

#include "acquisition/service/SelfTestListener.h"
#include "acquisition/service/SelfTestRunner.h"
#include "acquisition/service/ToolDeviceChange.h"
#include "app/OperatorMessages.h"
#include "app/StartupOptions.h"
#include "grid/ColorGrid.h"

class QCheckBox;
class QPushButton;
class QTextEdit;

namespace zx {

class CColorGridWidget;
class QtOperatorMessages;
class ServiceToolLink;

class CTestTools final : public QDialog {
    Q_OBJECT

  public:
    // The kinds of report lines, each with its own character format.
    enum class LogKind { Header, Title, Passed, Failed, Advice, BoardGood, ForcedStop };

    explicit CTestTools(const StartupOptions& options, QWidget* parent = nullptr);
    // Operator messages go to `messages` instead of message boxes.
    CTestTools(const StartupOptions& options, OperatorMessages& messages, QWidget* parent = nullptr);
    ~CTestTools() override;

    grid::CColorGrid& Grid() { return grid_; }
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    CTestTools(const StartupOptions& options, OperatorMessages* messages, QWidget* parent);
    void BuildWindow();
    void OpenLink();
    void OnDeviceEvent(service::ToolDeviceEvent event);
    void ShowConnected();
    void ShowNotFound();
    void SetRunning(bool running);
    void StartRun();
    void ForceStop();
    void AppendLog(LogKind kind, const std::string& text);
    void OnStepFinished(const service::StepOutcome& outcome);
    void OnRunFinished(service::RunEnd end);

    class RunReport;
    // Runs `news` on the window thread unless the run it is about is no longer the window's.
    void Deliver(int run, std::function<void()> news);

    StartupOptions options_;
    std::unique_ptr<QtOperatorMessages> ownMessages_;
    OperatorMessages& messages_;

    CColorGridWidget* gridWidget_ = nullptr;
    QPushButton* test_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTextEdit* log_ = nullptr;
    QCheckBox* fixtureBox_ = nullptr;
    std::atomic<bool> fixture_{false};

    bool initialised_ = false;
    bool running_ = false;
    bool openAfterRun_ = false;  // the controller arrived while a run had the link
    int runs_ = 0;
    int shownRun_ = 0;  // the run whose news the window shows; 0 after a forced stop

    // Declared in the order they depend on each other: the runner goes first and waits for its
    // thread, which uses the link and the grid.
    grid::CColorGrid grid_;
    std::unique_ptr<ServiceToolLink> link_;
    service::SelfTestRunner runner_;
};

}  // namespace zx
