// Start-up with recording windows and messages: which window is shown, what the operator is
// told, and in which order windows are created and destroyed.

#include <gtest/gtest.h>

#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>

#include "ArgumentsName.h"
#include "app/startup/CZentrix2App.h"
#include "app/ExitCode.h"

namespace zx {
namespace {

// Messages are compared as exact texts.
const QString kAlreadyRunning = QString::fromUtf8("已经运行了一个程序，禁止同时开启两个相同的程序!");
const QString kUnknownParameter = QString::fromUtf8("错误：未知参数命令！");

using EventLog = std::vector<std::string>;

// Logs its life and closes itself as soon as it is shown, which ends its modal run with
// `result` (the main window's own end: closed, or stopped by a fault it has told).
class RecordingWindow final : public QDialog {
  public:
    // The creation entry is logged in the constructor. `result` defaults to Rejected, which a
    // normal close gives.
    RecordingWindow(std::string name, EventLog& log, int result = QDialog::Rejected)
        : name_(std::move(name)), log_(log), result_(result) {
        log_.push_back("create " + name_);
    }
    ~RecordingWindow() override { log_.push_back("destroy " + name_); }

  protected:
    // The entry records whether start-up maximised the window before showing it. The zero-delay
    // timer runs done() only once the event loop turns, so the modal run has begun and then ends
    // with result_.
    void showEvent(QShowEvent* event) override {
        log_.push_back("show " + name_ + (isMaximized() ? " maximised" : ""));
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] { done(result_); });
    }

  private:
    std::string name_;
    EventLog& log_;
    int result_;
};

// Every create call makes a new logging window and ignores the options. Only the main window
// returns mainResult.
class RecordingWindowFactory final : public WindowFactory {
  public:
    explicit RecordingWindowFactory(EventLog& log) : log_(log) {}
    std::unique_ptr<QDialog> createMainWindow(const StartupOptions&) override {
        return std::make_unique<RecordingWindow>("main", log_, mainResult);
    }
    std::unique_ptr<QDialog> createSelfTestTool(const StartupOptions&) override {
        return std::make_unique<RecordingWindow>("test", log_);
    }
    std::unique_ptr<QDialog> createRecoveryTool(const StartupOptions&) override {
        return std::make_unique<RecordingWindow>("recover", log_);
    }

    int mainResult = QDialog::Rejected;

  private:
    EventLog& log_;
};

// Messages go into the same log as the windows, so tests can check a message's place among
// creations and destructions.
class RecordingMessages final : public OperatorMessages {
  public:
    explicit RecordingMessages(EventLog& log) : log_(log) {}
    void show(const OperatorMessage& message) override {
        shown.push_back(message);
        log_.push_back("message");
    }
    std::vector<OperatorMessage> shown;

  private:
    EventLog& log_;
};

class StartupTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(runtimeDir_.isValid()); }

    // A new app is built for every start, with `lockPath` as its only lock. The program name is
    // prepended as the first argument before parsing.
    int start(const QStringList& arguments, const QString& lockPath) {
        CZentrix2App app(messages_, windows_, QStringList{lockPath});
        return app.run(parseCommandLine(QStringList{QStringLiteral("zentrix2")} + arguments));
    }
    int start(const QStringList& arguments) { return start(arguments, lockPath()); }

    QString lockPath() const { return runtimeDir_.filePath(QStringLiteral("zentrix2.lock")); }

    QTemporaryDir runtimeDir_;
    EventLog log_;
    // Both recorders hold references to log_, so they must be declared, and therefore built, after
    // it.
    RecordingMessages messages_{log_};
    RecordingWindowFactory windows_{log_};
};

struct RunModeCase {
    QStringList arguments;
    EventLog expectedLog;
    int expectedExitCode;
};

void PrintTo(const RunModeCase& c, std::ostream* os) {
    *os << '"' << qPrintable(c.arguments.join(' ')) << '"';
}

class RunModeTest : public StartupTest, public testing::WithParamInterface<RunModeCase> {};

TEST_P(RunModeTest, ShowsOneWindowModallyAndDestroysAllInReverseOrder) {
    const RunModeCase& c = GetParam();
    EXPECT_EQ(start(c.arguments), c.expectedExitCode);
    EXPECT_EQ(log_, c.expectedLog);
}

// In every mode that opens a window, all three windows are created up front, and they are
// destroyed in the reverse order.
const EventLog kCreated = {"create main", "create test", "create recover"};
const EventLog kDestroyed = {"destroy recover", "destroy test", "destroy main"};

// For example, expectedLog("show test") gives seven entries: three creations, the show entry, then
// three destructions.
EventLog expectedLog(const std::string& middle) {
    EventLog log = kCreated;
    log.push_back(middle);
    log.insert(log.end(), kDestroyed.begin(), kDestroyed.end());
    return log;
}

// Extra arguments after a mode are tolerated, and --simulate does not change which window is
// shown. Mode names are case-sensitive: TEST gets only a message and a usage-error exit, and no
// window is created.
INSTANTIATE_TEST_SUITE_P(Modes, RunModeTest,
                         testing::Values(RunModeCase{{}, expectedLog("show main maximised"), kExitOk},
                                         RunModeCase{{"test"}, expectedLog("show test"), kExitOk},
                                         RunModeCase{{"recover", "x"}, expectedLog("show recover"), kExitOk},
                                         RunModeCase{
                                             {"--simulate", "test"}, expectedLog("show test"), kExitOk},
                                         RunModeCase{{"TEST"}, expectedLog("message"), kExitUsageError}),
                         [](const testing::TestParamInfo<RunModeCase>& row) {
                             return test::ArgumentsName(row.param.arguments);
                         });

// A station that stopped on a fault it told the operator about never exits as a success.
TEST_F(StartupTest, MainWindowStoppedByAFaultGivesItsExitCode) {
    // A fault code returned by the main window becomes the exit code. Accepted, like the default
    // Rejected, exits with kExitOk.
    for (const int code : {kExitResourcesExhausted, kExitConfigurationRefused}) {
        windows_.mainResult = code;
        EXPECT_EQ(start({}), code);
    }
    windows_.mainResult = QDialog::Accepted;
    EXPECT_EQ(start({}), kExitOk);
}

TEST_F(StartupTest, UnknownParameterIsATopmostErrorWithEmptyCaption) {
    start({QStringLiteral("Recover")});
    // The caption is an empty QString, not a missing one. The final true is what the test name
    // calls topmost.
    const OperatorMessage expected{OperatorMessage::Icon::Error, QString(), kUnknownParameter, true};
    ASSERT_EQ(messages_.shown.size(), 1U);
    EXPECT_EQ(messages_.shown.front(), expected);
}

TEST_F(StartupTest, SecondInstanceOpensNothingWhateverItsRunMode) {
    // The lock is held here as if by a running instance. tryLock(0) does not wait.
    QLockFile firstInstance(lockPath());
    ASSERT_TRUE(firstInstance.tryLock(0));
    // This refusal has no caption at all (nullopt), unlike the unknown-parameter error's empty
    // caption.
    const OperatorMessage refusal{OperatorMessage::Icon::Information, std::nullopt, kAlreadyRunning, false};
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"test"}, QStringList{"recover"}, QStringList{"Test"}}) {
        // The log and the messages persist across start calls, so each iteration clears them.
        log_.clear();
        messages_.shown.clear();
        EXPECT_EQ(start(arguments), kExitAlreadyRunning);
        EXPECT_EQ(log_, EventLog{"message"}) << "no window may even be created";
        EXPECT_EQ(messages_.shown, std::vector<OperatorMessage>{refusal});
    }
}

// The settings folder's lock is the same whatever the runtime directory: a second start from
// another one is refused, and the refused start leaves its own runtime lock free.
TEST_F(StartupTest, SecondInstanceWithAnotherRuntimeDirectoryIsRefused) {
    QTemporaryDir settingsDir;
    QTemporaryDir otherRuntimeDir;
    ASSERT_TRUE(settingsDir.isValid() && otherRuntimeDir.isValid());
    const QString settingsLock = settingsDir.filePath(QStringLiteral("zentrix2.lock"));
    const QString otherRuntimeLock = otherRuntimeDir.filePath(QStringLiteral("zentrix2.lock"));
    // The first instance holds both its runtime lock and the shared settings lock. The second app
    // shares only the settings lock.
    SingleInstanceGuard first(QStringList{lockPath(), settingsLock});
    ASSERT_EQ(first.acquire(), SingleInstanceGuard::Result::Acquired);

    CZentrix2App second(messages_, windows_, QStringList{otherRuntimeLock, settingsLock});
    EXPECT_EQ(second.run(parseCommandLine({QStringLiteral("zentrix2")})), kExitAlreadyRunning);
    EXPECT_EQ(log_, EventLog{"message"});
    ASSERT_EQ(messages_.shown.size(), 1U);
    EXPECT_EQ(messages_.shown.front().text, kAlreadyRunning);
    // The refused start leaves its own runtime lock free.
    EXPECT_TRUE(QLockFile(otherRuntimeLock).tryLock(0)) << "the refused start keeps no lock";
}

TEST_F(StartupTest, OneLockFileThatCannotBeCreatedIsDoneWithout) {
    QTemporaryDir settingsDir;
    ASSERT_TRUE(settingsDir.isValid());
    // The subfolder does not exist, so this lock file cannot be created.
    const QString unusable = runtimeDir_.filePath(QStringLiteral("missing/zentrix2.lock"));
    const QString settingsLock = settingsDir.filePath(QStringLiteral("zentrix2.lock"));
    SingleInstanceGuard guard(QStringList{unusable, settingsLock});
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);
    // The guard holds the lock it could make. A second QLockFile on that path, even in the same
    // process, cannot take it.
    EXPECT_FALSE(QLockFile(settingsLock).tryLock(0)) << "the lock that could be made is held";
}

TEST_F(StartupTest, LockFileThatCannotBeCreatedDoesNotStopTheStation) {
    const QString unusable = runtimeDir_.filePath(QStringLiteral("missing/zentrix2.lock"));
    // With its only lock path unusable, the test mode still runs normally and shows no message.
    EXPECT_EQ(start({QStringLiteral("test")}, unusable), kExitOk);
    EXPECT_EQ(log_, expectedLog("show test"));
    EXPECT_TRUE(messages_.shown.empty());
}

}  // namespace
}  // namespace zx
