/*
 * Runs the controller self-test on a background runner and shows its progress in the window.
 * StartRun numbers each run and hands SelfTestRunner a job that drives SelfTestSequence against
 * the link and the shared grid_, reporting through a RunReport. RunReport posts each piece of news
 * to the window thread with Deliver, which drops news whose run number is no longer shownRun_.
 * ForceStop clears shownRun_ so the stopped run falls silent, and the window returns to idle after
 * a delay. Device arrivals during a run wait in openAfterRun_, and the destructor and done both
 * request a stop and wait for the runner.
 */
#include "app/service/CTestTools.h"

#include <QCheckBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "acquisition/service/SelfTestGrid.h"
#include "acquisition/service/SelfTestSequence.h"
#include "acquisition/service/SelfTestTexts.h"
#include "acquisition/service/TesterIdentity.h"
#include "app/gridview/CColorGridWidget.h"
#include "app/QtOperatorMessages.h"
#include "app/service/ServiceToolLink.h"
#include "device/backend/HotplugSource.h"

namespace zx {

namespace {

// Room for the node grid above the buttons, the report log and the fixture check box.
constexpr int kInitialWidth = 900;
constexpr int kInitialHeight = 700;
// The stop button's minimum width; resizeEvent widens it to its size hint.
constexpr int kStopWidth = 100;
// The forced-stop line and the return to idle follow this long after the stop request, whether or
// not the run has ended.
constexpr int kForcedStopDelayMs = 1000;

struct LogFormat {
    bool bold;
    QColor colour;
    // Font size in twips, twentieths of a point.
    int twips;
};

// Maps each log kind to its weight, colour and size; a value outside the enum falls through to
// plain black at 200 twips.
LogFormat FormatOf(CTestTools::LogKind kind) {
    switch (kind) {
        case CTestTools::LogKind::Header:
            return {false, QColor(0, 0, 155), 200};
        case CTestTools::LogKind::Title:
            return {true, QColor(100, 100, 200), 200};
        case CTestTools::LogKind::Passed:
            return {true, QColor(100, 200, 100), 200};
        case CTestTools::LogKind::Failed:
            return {true, QColor(255, 100, 100), 200};
        case CTestTools::LogKind::Advice:
            return {false, QColor(0, 0, 0), 200};
        case CTestTools::LogKind::BoardGood:
            return {true, QColor(100, 155, 100), 400};
        case CTestTools::LogKind::ForcedStop:
            return {true, QColor(155, 100, 100), 400};
    }
    return {false, QColor(0, 0, 0), 200};
}

}  // namespace

// One run's news, from the self-test thread to the window. A run that was forcibly stopped may
// still finish a step before it reaches its stop check; the window no longer shows that.
class CTestTools::RunReport final : public service::SelfTestListener {
  public:
    // `run` is the number StartRun gave this run; every delivery carries it.
    RunReport(CTestTools& window, int run) : window_(window), run_(run) {}

    void RunStarted(const std::string& header) override {
        // A run's start clears the log before the header, but only while the run is still the
        // shown one.
        window_.Deliver(run_, [w = &window_, header] {
            w->log_->clear();
            w->AppendLog(LogKind::Header, header);
        });
    }
    void StepStarted(int step) override {
        window_.Deliver(run_, [w = &window_, step] {
            // Steps count from 1, so step n reads kStepTexts[n - 1]; a step must be at least 1.
            w->AppendLog(LogKind::Title, service::kStepTexts[static_cast<std::size_t>(step - 1)].title);
        });
    }
    void StepFinished(const service::StepOutcome& outcome) override {
        window_.Deliver(run_, [w = &window_, outcome] { w->OnStepFinished(outcome); });
    }
    void RunFinished(service::RunEnd end) override {
        window_.Deliver(run_, [w = &window_, end] { w->OnRunFinished(end); });
    }
    void GridChanged() override {
        // Repaints skip the run check and are queued to the widget, because the sequence writes
        // grid_ directly.
        QMetaObject::invokeMethod(window_.gridWidget_, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    }
    // Reads the check box state at the moment the sequence asks, not as it was when the run
    // started.
    bool UsesFixture() const override { return window_.fixture_; }

  private:
    CTestTools& window_;
    int run_;
};

CTestTools::CTestTools(const StartupOptions& options, QWidget* parent)
    : CTestTools(options, nullptr, parent) {}

CTestTools::CTestTools(const StartupOptions& options, OperatorMessages& messages, QWidget* parent)
    : CTestTools(options, &messages, parent) {}

// As in the recovery window, ownMessages_ is declared before messages_, so the owned messages
// exist when messages_ binds to them.
CTestTools::CTestTools(const StartupOptions& options, OperatorMessages* messages, QWidget* parent)
    : QDialog(parent),
      options_(options),
      ownMessages_(messages == nullptr ? std::make_unique<QtOperatorMessages>() : nullptr),
      messages_(messages == nullptr ? *ownMessages_ : *messages) {
    setObjectName(QStringLiteral("141"));
    setWindowTitle(QString::fromUtf8(service::kTesterCaptionNoDevice));
    BuildWindow();
    resize(kInitialWidth, kInitialHeight);
}

// The job uses grid_, link_ and the window itself, so the destructor requests a stop and waits up
// to kPreviousRunWait before members are destroyed.
CTestTools::~CTestTools() {
    runner_.RequestStop();
    runner_.WaitFinished(service::SelfTestRunner::kPreviousRunWait);
}

void CTestTools::BuildWindow() {
    gridWidget_ = new CColorGridWidget(this);
    gridWidget_->setObjectName(QStringLiteral("1011"));
    // The widget draws grid_ through this pointer; SetUpSelfTestGrid and the running sequence
    // change the grid in place.
    gridWidget_->SetGrid(&grid_);
    test_ = new QPushButton(QString::fromUtf8("测试"), this);
    test_->setObjectName(QStringLiteral("1051"));
    stop_ = new QPushButton(QString::fromUtf8("强制终止测试"), this);
    stop_->setObjectName(QStringLiteral("1052"));
    stop_->setEnabled(false);
    log_ = new QTextEdit(this);
    log_->setObjectName(QStringLiteral("1053"));
    log_->setReadOnly(true);
    fixtureBox_ = new QCheckBox(QString::fromUtf8("使用测试治具进行测试"), this);
    fixtureBox_->setObjectName(QStringLiteral("1058"));
    // fixture_ follows the box, so RunReport::UsesFixture sees the current choice.
    connect(fixtureBox_, &QCheckBox::toggled, this, [this](bool checked) { fixture_ = checked; });
    connect(test_, &QPushButton::clicked, this, &CTestTools::StartRun);
    connect(stop_, &QPushButton::clicked, this, &CTestTools::ForceStop);
}

// The grid fills the window above a band of 270 px for the buttons, the log and the check box.
void CTestTools::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    gridWidget_->setGeometry(10, 10, std::max(cx - 20, 0), std::max(cy - 270, 0));
    // bottom() is inclusive, so +1 is the first row below the grid and +15 the gap. Example: with
    // height 700 the grid spans 430 px from y 10, its bottom is 439, the buttons start at 455 and
    // the log at 520.
    const int buttonsTop = gridWidget_->geometry().bottom() + 1 + 15;
    // The stop button is 100 px, or as wide as its text needs in the desktop's font.
    const int stopWidth = std::max(kStopWidth, stop_->sizeHint().width());
    // The test button leaves room for the stop button: with width 900 and stopWidth 100 it is 780
    // px wide, from x 5 to 784, and the stop button starts at 800.
    test_->setGeometry(5, buttonsTop, std::max(cx - 20 - stopWidth, 0), 60);
    stop_->setGeometry(test_->geometry().right() + 1 + 15, buttonsTop, stopWidth, 60);
    const int logTop = buttonsTop + 65;
    log_->setGeometry(5, logTop, std::max(cx - 15, 0), 150);
    fixtureBox_->setGeometry(5, logTop + 155, std::max(cx - 150, 0), 30);
}

void CTestTools::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag keeps the link from being opened again when the window is hidden and shown again.
    if (initialised_) return;
    initialised_ = true;
    OpenLink();
}

void CTestTools::OpenLink() {
    try {
        link_ = std::make_unique<ServiceToolLink>(options_);
    } catch (const std::exception& e) {
        // The window stays open, not connected and unable to test, so the reason can be read.
        ShowNotFound();
        test_->setEnabled(false);
        messages_.show({OperatorMessage::Icon::Error, std::nullopt, QString::fromUtf8(e.what()), false});
        return;
    }
    if (!link_->Watch(this, [this](service::ToolDeviceEvent event) { OnDeviceEvent(event); })) {
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                        QString::fromUtf8(HotplugSource::kRegistrationFailed), false});
    }
    // A Connect result of 0 is taken as connected.
    if (link_->Connect() == 0) {
        ShowConnected();
    } else {
        ShowNotFound();
    }
}

// While a run has the link, an arrival waits for the run's end; a removal lets the run's next
// request fail at once.
void CTestTools::OnDeviceEvent(service::ToolDeviceEvent event) {
    if (event == service::ToolDeviceEvent::ControllerArrived) {
        if (running_) {
            // OnRunFinished replays the arrival when a run ends other than by a forced stop; a
            // forced stop leaves the flag set.
            openAfterRun_ = true;
        } else if (link_->Connect() == 0) {
            ShowConnected();
        } else {
            ShowNotFound();
        }
    } else {
        // A removal cancels any deferred arrival.
        openAfterRun_ = false;
        link_->Transport().ClearLinked();
        setWindowTitle(QString::fromUtf8(service::kTesterCaptionNoDevice));
        // During a run, the buttons and the log stay as they are so the run can report its
        // failure; only the caption changes.
        if (!running_) ShowNotFound();
        gridWidget_->update();
    }
}

void CTestTools::ShowConnected() {
    const auto device = link_->Device();
    setWindowTitle(QString::fromStdString(service::TesterCaption(*device)));
    // The grid is sized to the controller's matrix.
    service::SetUpSelfTestGrid(grid_, device->MatrixX(), device->MatrixY());
    gridWidget_->update();
    SetRunning(false);
    log_->clear();
}

void CTestTools::ShowNotFound() {
    setWindowTitle(QString::fromUtf8(service::kTesterCaptionNoDevice));
    // An empty grid draws nothing.
    grid_.SetSize(0, 0);
    gridWidget_->update();
    log_->clear();
    SetRunning(false);
}

void CTestTools::SetRunning(bool running) {
    running_ = running;
    // Test needs an idle window and a link; stop is only for a running test.
    test_->setEnabled(!running && link_ != nullptr);
    stop_->setEnabled(running);
}

void CTestTools::StartRun() {
    if (!link_) return;
    SetRunning(true);
    // runs_ only grows, so news from an earlier run does not match the new shownRun_.
    const int run = ++runs_;
    // The job shares the report, which refers back to the window, so the window must outlive the
    // job; the destructor and done wait for it.
    const bool started = runner_.Start([this, report = std::make_shared<RunReport>(*this, run)] {
        service::SelfTestSequence(link_->Transport(), link_->Protocol(), grid_, *report).Run();
    });
    // shownRun_ is set before any queued news can run, because Deliver's lambdas run on this
    // thread only after StartRun returns.
    if (started) shownRun_ = run;
    // When the runner refuses the job, the window returns to idle and shows a warning.
    if (!started) {
        SetRunning(false);
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                        QString::fromUtf8("上一次测试仍未结束，请稍后再试！"), false});
        return;
    }
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

// The run ends at its next stop check; the window does not wait for it (a new run does).
void CTestTools::ForceStop() {
    // Changing shownRun_ makes every later delivery from the stopped run fail Deliver's check.
    runner_.RequestStop();
    shownRun_ = 0;
    stop_->setEnabled(false);
    // After the delay, the forced-stop line is appended and the test button comes back; StartRun
    // warns if the runner does not yet take a new job.
    QTimer::singleShot(kForcedStopDelayMs, this, [this] {
        AppendLog(LogKind::ForcedStop, service::kForcedStop);
        SetRunning(false);
    });
}

// Each way of closing the dialog ends here; it requests a stop and waits up to kPreviousRunWait
// for the job before closing.
void CTestTools::done(int result) {
    runner_.RequestStop();
    runner_.WaitFinished(service::SelfTestRunner::kPreviousRunWait);
    QDialog::done(result);
}

void CTestTools::AppendLog(LogKind kind, const std::string& text) {
    const LogFormat format = FormatOf(kind);
    QTextCharFormat characters;
    characters.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    characters.setForeground(format.colour);
    // Example: Title's 200 twips become 10 pt, and BoardGood's 400 become 20 pt.
    characters.setFontPointSize(format.twips / 20.0);
    characters.setFontFamilies({QStringLiteral("Arial")});
    // A fresh cursor at the end appends after all the text, wherever the operator has clicked in
    // the log.
    QTextCursor cursor(log_->document());
    cursor.movePosition(QTextCursor::End);
    QString line = QString::fromStdString(text);
    // CR LF is turned into LF; no newline is added, so each text carries its own line breaks.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cursor.insertText(line, characters);
    // Scrolls to the end after each append, so the newest line stays in view.
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void CTestTools::OnStepFinished(const service::StepOutcome& outcome) {
    // Order in the log: measurements; then the advice header and advice lines, if any; an error
    // line for a non-zero errorCode; then the step's pass or fail text.
    for (const std::string& line : outcome.measurements) AppendLog(LogKind::Advice, line);
    if (!outcome.advice.empty()) {
        AppendLog(LogKind::Advice, service::kAdviceHeader);
        for (const std::string& line : outcome.advice) AppendLog(LogKind::Advice, line);
    }
    if (outcome.errorCode != 0) AppendLog(LogKind::Advice, service::ControllerErrorLine(outcome.errorCode));
    const service::StepTexts& texts = service::kStepTexts[static_cast<std::size_t>(outcome.step - 1)];
    AppendLog(outcome.passed ? LogKind::Passed : LogKind::Failed,
              outcome.passed ? texts.passed : texts.failed);
}

void CTestTools::OnRunFinished(service::RunEnd end) {
    if (end == service::RunEnd::Stopped) return;  // the forced stop puts the window back itself
    SetRunning(false);
    // Only a BoardGood end adds the closing line; other non-stopped ends just return the window to
    // idle.
    if (end == service::RunEnd::BoardGood) AppendLog(LogKind::BoardGood, service::kBoardGood);
    // An arrival deferred during the run is handled now, after SetRunning(false), so it takes the
    // connect path.
    if (openAfterRun_) {
        openAfterRun_ = false;
        OnDeviceEvent(service::ToolDeviceEvent::ControllerArrived);
    }
}

// Called from the runner thread. The queued lambda runs on the window's thread and makes the run
// check there, so it compares against shownRun_ as the window last set it.
void CTestTools::Deliver(int run, std::function<void()> news) {
    QMetaObject::invokeMethod(
        this,
        [this, run, news = std::move(news)] {
            if (run == shownRun_) news();
        },
        Qt::QueuedConnection);
}

}  // namespace zx
