// The zentrix2 program started as real processes, each test with a private runtime directory and
// settings folder.
// A refused second instance exits with kExitAlreadyRunning before creating any window and writes
// the refusal text to stderr; with no screen (offscreen platform) no message box is shown.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include "../tools/LocalHttpServer.h"
#include "app/ExitCode.h"
#include "app/startup/SingleInstanceGuard.h"

namespace zx {
namespace {

// Matched with contains() against stderr, so other output around the refusal does not matter.
const QString kAlreadyRunning = QString::fromUtf8("已经运行了一个程序，禁止同时开启两个相同的程序!");
const QString kUnknownParameter = QString::fromUtf8("错误：未知参数命令！");
// Also bounds process start, kill and the lock polling below.
constexpr int kExitTimeoutMs = 30000;  // generous: sanitizer builds start slowly

// Each test's processes share a private XDG_RUNTIME_DIR and XDG_CONFIG_HOME, so their locks meet
// only each other.
class ZentrixProcessTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtimeDir_.isValid());
        ASSERT_TRUE(configDir_.isValid());
    }

    // Kills every process started, including those left running on purpose, and waits so none
    // outlives its temporary folders.
    void TearDown() override {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(kExitTimeoutMs);
        }
    }

    QProcess& start(const QStringList& arguments) { return start(arguments, runtimeDir_.path()); }
    QProcess& start(const QStringList& arguments, const QString& runtimeDir) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Offscreen: the program runs without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir_.path());
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(ZENTRIX2_EXECUTABLE), arguments);
        EXPECT_TRUE(process->waitForStarted(kExitTimeoutMs));
        // The returned reference stays valid as the vector grows, because each QProcess lives on
        // the heap behind its unique_ptr.
        processes_.push_back(std::move(process));
        return *processes_.back();
    }

    struct Finished {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Finished runToEnd(const QStringList& arguments) { return runToEnd(arguments, runtimeDir_.path()); }
    Finished runToEnd(const QStringList& arguments, const QString& runtimeDir) {
        QProcess& process = start(arguments, runtimeDir);
        const bool finished = process.waitForFinished(kExitTimeoutMs);
        EXPECT_TRUE(finished) << "zentrix2 " << qPrintable(arguments.join(' ')) << " kept running";
        // On a timeout the default Finished (exit code -1) is returned, so the caller's checks
        // fail instead of reading a running process.
        if (!finished) return {};
        // A crash would report CrashExit, and its exit code would mean nothing.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // True once `process` holds the single-instance lock.
    bool waitUntilHoldsLock(const QProcess& process) {
        const QString path = runtimeDir_.filePath(QString::fromLatin1(SingleInstanceGuard::kLockFileName));
        const QDeadlineTimer deadline(kExitTimeoutMs);
        while (!deadline.hasExpired()) {
            qint64 pid = 0;
            QString host, application;
            // Reads the lock file's recorded pid without taking the lock, and compares it with the
            // child's pid.
            if (QLockFile(path).getLockInfo(&pid, &host, &application) && pid == process.processId())
                return true;
            // Stops early once the child has exited, as it would never take the lock.
            if (process.state() != QProcess::Running) return false;
            // Polls every 20 ms until kExitTimeoutMs passes.
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir runtimeDir_;
    QTemporaryDir configDir_;  // $XDG_CONFIG_HOME: the settings folder holds a lock as well
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(ZentrixProcessTest, SecondInstanceIsRefusedAndFirstKeepsRunning) {
    QProcess& first = start({QStringLiteral("test")});
    ASSERT_TRUE(waitUntilHoldsLock(first));

    // "Test" on its own is a usage error (see BadArgumentsOpenNoWindow), yet here it gets the
    // refusal: the running instance is checked before the arguments.
    for (const QStringList& arguments : {QStringList{}, QStringList{"test"}, QStringList{"recover"},
                                         QStringList{"Test"}, QStringList{"--simulate"}}) {
        const Finished second = runToEnd(arguments);
        EXPECT_EQ(second.exitCode, kExitAlreadyRunning) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(second.err.contains(kAlreadyRunning)) << qPrintable(second.err);
    }
    EXPECT_EQ(first.state(), QProcess::Running);

    // --help needs no lock: it answers even while an instance runs.
    const Finished help = runToEnd({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, kExitOk);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: zentrix2"))) << qPrintable(help.out);
    EXPECT_TRUE(help.err.isEmpty()) << qPrintable(help.err);
}

// Another session (another runtime directory) of the same user: the lock in the settings
// folder refuses it all the same, in the window's modes and headless on the hardware.
TEST_F(ZentrixProcessTest, SecondInstanceWithAnotherRuntimeDirectoryIsRefused) {
    QProcess& first = start({QStringLiteral("test")});
    ASSERT_TRUE(waitUntilHoldsLock(first));

    QTemporaryDir otherRuntimeDir;
    ASSERT_TRUE(otherRuntimeDir.isValid());
    // Only the runtime directory differs. The shared configDir_ carries the second lock, so even
    // --headless is refused.
    for (const QStringList& arguments : {QStringList{}, QStringList{"recover"}, QStringList{"--headless"}}) {
        const Finished second = runToEnd(arguments, otherRuntimeDir.path());
        EXPECT_EQ(second.exitCode, kExitAlreadyRunning) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(second.err.contains(kAlreadyRunning)) << qPrintable(second.err);
    }
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ZentrixProcessTest, VersionNamesTheProgramVersionAndTheSourceRevision) {
    const Finished version = runToEnd({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, kExitOk);
    // One line, ending in a single newline, with a source revision of lower-case letters, digits,
    // '.', '+' or '-'.
    const QRegularExpression expected(QStringLiteral("^zentrix2 1\\.3\\.0\\.27 \\(source [0-9a-z.+-]+\\)\n$"));
    EXPECT_TRUE(expected.match(version.out).hasMatch()) << qPrintable(version.out);
}

TEST_F(ZentrixProcessTest, LockOfACrashedInstanceIsTakenOver) {
    QProcess& crashed = start({QStringLiteral("test")});
    ASSERT_TRUE(waitUntilHoldsLock(crashed));
    crashed.kill();  // SIGKILL: the lock file stays behind
    ASSERT_TRUE(crashed.waitForFinished(kExitTimeoutMs));

    // The stale lock file still names the killed pid, and the new process must end up holding it
    // under its own pid.
    QProcess& next = start({QStringLiteral("recover")});
    EXPECT_TRUE(waitUntilHoldsLock(next));
    EXPECT_EQ(next.state(), QProcess::Running);
}

TEST_F(ZentrixProcessTest, BadArgumentsOpenNoWindow) {
    // No other instance runs here, so the capitalised "Test" reaches the argument check and gives
    // kExitUsageError.
    const Finished unknownParameter = runToEnd({QStringLiteral("Test")});
    EXPECT_EQ(unknownParameter.exitCode, kExitUsageError);
    EXPECT_TRUE(unknownParameter.err.contains(kUnknownParameter)) << qPrintable(unknownParameter.err);

    const Finished unknownOption = runToEnd({QStringLiteral("test"), QStringLiteral("--xyz")});
    EXPECT_EQ(unknownOption.exitCode, kExitUsageError);
    EXPECT_TRUE(unknownOption.err.contains(QStringLiteral("unknown option '--xyz'")))
        << qPrintable(unknownOption.err);
}

// `zentrix2 --check-update` against a local server that this test's event loop serves while the
// process runs; settings and downloads stay in the test's own folders.
class CheckUpdateProcess : public testing::Test {
  protected:
    struct Result {
        int exitCode = -1;
        QString out;
    };

    // Waits in a local QEventLoop rather than waitForFinished, so the test thread keeps serving
    // the LocalHttpServer while the child talks to it.
    Result Run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir_.path());
        // The runtime directory is the config folder as well, so one temporary folder holds both
        // locks and settings.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), configDir_.path());
        // No proxy, so requests go straight to the local server.
        environment.remove(QStringLiteral("http_proxy"));
        process.setProcessEnvironment(environment);
        // A downloaded program is saved here, and the download test checks this folder.
        process.setWorkingDirectory(workDir_.path());
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // A timeout quits the loop with the child still running, which the state check below turns
        // into a failure and a kill.
        QTimer::singleShot(kExitTimeoutMs, &loop, &QEventLoop::quit);
        process.start(QStringLiteral(ZENTRIX2_EXECUTABLE), QStringList{QStringLiteral("--check-update")} + arguments);
        loop.exec();
        EXPECT_EQ(process.state(), QProcess::NotRunning) << "zentrix2 --check-update kept running";
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    }
    QString Server() const { return QString::fromStdString(server_.HostAndPort()); }
    QString ServerOption() const { return QStringLiteral("--update-server=") + Server(); }

    QTemporaryDir configDir_;
    QTemporaryDir workDir_;
    test::LocalHttpServer server_;
};

TEST_F(CheckUpdateProcess, UpToDatePrintsOneLineAndSucceeds) {
    // Same version as the program's own --version, with CRLF line ends: nothing to download.
    server_.Answer("/software/zentrix2_version_info.ini", {200, "[VERSION]\r\nver=1.3.0.27\r\n", -1});
    const Result result = Run({ServerOption()});
    EXPECT_EQ(result.exitCode, kExitOk);
    EXPECT_EQ(result.out, QString::fromUtf8("当前为最新版本，无需升级！\n"));
}

TEST_F(CheckUpdateProcess, NewVersionIsDownloadedIntoTheWorkingDirectory) {
    // A newer version whose url points back at this server's /Zentrix2.bin.
    server_.Answer("/software/zentrix2_version_info.ini",
                   {200, "[VERSION]\nver=1.3.0.28\n[INFO]\ninfo=fixes\n[URL]\nurl=" +
                             QByteArray::fromStdString(server_.Address("/Zentrix2.bin")) + "\n", -1});
    server_.Answer("/Zentrix2.bin", {200, "new program", -1});
    const Result result = Run({ServerOption()});
    EXPECT_EQ(result.exitCode, kExitOk);
    const QString program = workDir_.filePath(QStringLiteral("Zentrix2.bin"));
    EXPECT_EQ(result.out, QString::fromUtf8("发现新版本，将会自动下载到本程序同路径！\nfixes\n下载成功！\n文件已保存到：") +
                              program + '\n');
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new program"));
    // Only the downloaded program: the description file was not saved beside it.
    EXPECT_EQ(QDir(workDir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Zentrix2.bin")})
        << "the description file never lands in the working directory";
}

TEST_F(CheckUpdateProcess, FailureExitsWithOne) {
    // No answer is set up for the description file, so the request fails.
    const Result result = Run({ServerOption()});  // the server has no description file
    EXPECT_EQ(result.exitCode, kExitUpdateFailed);
    EXPECT_EQ(result.out, QString::fromUtf8("服务器不接受请求！\n"));
}

TEST_F(CheckUpdateProcess, ConfiguredServerIsUsedAndAnUnsetOneIsWrittenEmpty) {
    const QString store = configDir_.filePath(QStringLiteral("Zentrix2/Zentrix2.ini"));
    // With no server set up yet, the output starts with the error text and names the setting, and
    // the setting is written with an empty value.
    const QString unset = Run({}).out;  // no server configured yet: the setting is named
    EXPECT_TRUE(unset.startsWith(QString::fromUtf8("不正确！\n"))) << qPrintable(unset);
    EXPECT_TRUE(unset.contains(QStringLiteral("Zentrx2\\Update\\Server="))) << qPrintable(unset);
    EXPECT_EQ(QSettings(store, QSettings::IniFormat).value(QStringLiteral("Software/Zentrx2/Update/Server")),
              QVariant(QString()));

    // Writes the server into the same ini file, so a run without --update-server uses it.
    QSettings(store, QSettings::IniFormat).setValue(QStringLiteral("Software/Zentrx2/Update/Server"), Server());
    server_.Answer("/software/zentrix2_version_info.ini", {200, "[VERSION]\nver=1.3.0.27\n", -1});
    EXPECT_EQ(Run({}).exitCode, kExitOk);
}

}  // namespace
}  // namespace zx
