#include "app/startup/CZentrix2App.h"

#include <QDebug>

#include "app/ExitCode.h"
#include "app/startup/OsVersionWarning.h"

namespace zx {

namespace {

const char* const kAlreadyRunning = "已经运行了一个程序，禁止同时开启两个相同的程序!";
const char* const kUnknownParameter = "错误：未知参数命令！";

}  // namespace

CZentrix2App::CZentrix2App(OperatorMessages& messages, WindowFactory& windows,
                           const QStringList& instanceLockPaths)
    : messages_(messages), windows_(windows), instance_(instanceLockPaths) {}

int CZentrix2App::run(const CommandLine& commandLine) {
    warnAboutOldSystem();
    if (!acquireInstanceLock()) return kExitAlreadyRunning;

    // The Windows build registered the common controls, set a framework profile key and started
    // Windows Sockets here. None of it has a counterpart: Qt needs no control registration, the
    // settings live in our own file, and sockets need no start-up on Linux, so nothing can fail.

    // All three windows exist whatever the run mode; locals go away in reverse order of creation.
    const auto mainWindow = windows_.createMainWindow(commandLine.options);
    const auto selfTestTool = windows_.createSelfTestTool(commandLine.options);
    const auto recoveryTool = windows_.createRecoveryTool(commandLine.options);

    switch (commandLine.runMode) {
        case RunMode::MainWindow: {
            mainWindow->setWindowState(mainWindow->windowState() | Qt::WindowMaximized);
            // The window ends with the exit code of a fault that stopped the station.
            const int result = mainWindow->exec();
            if (result == kExitResourcesExhausted || result == kExitConfigurationRefused) return result;
            break;
        }
        case RunMode::SelfTest:
            selfTestTool->exec();
            break;
        case RunMode::Recovery:
            recoveryTool->exec();
            break;
        case RunMode::ImportRecords:  // command-line tools: main() runs them, with no window
        case RunMode::Report:
            break;
        case RunMode::UnknownParameter:
            messages_.show(
                {OperatorMessage::Icon::Error, QString(), QString::fromUtf8(kUnknownParameter), true});
            return kExitUsageError;
    }
    return kExitOk;
}

void CZentrix2App::warnAboutOldSystem() {
    if (const auto warning = osVersionWarning(queryOsVersion()))
        messages_.show({OperatorMessage::Icon::Information, QString(), *warning, false});
}

bool CZentrix2App::acquireInstanceLock() {
    switch (instance_.acquire()) {
        case SingleInstanceGuard::Result::Acquired:
            return true;
        case SingleInstanceGuard::Result::HeldByAnother:
            messages_.show({OperatorMessage::Icon::Information, std::nullopt,
                            QString::fromUtf8(kAlreadyRunning), false});
            return false;
        case SingleInstanceGuard::Result::LockUnavailable:
            // Refusing to start would stop the line for a problem of the lock file alone.
            qWarning("zentrix2: cannot create the single-instance lock file; starting without it");
            return true;
    }
    return true;
}

}  // namespace zx
