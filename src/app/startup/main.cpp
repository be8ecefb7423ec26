#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/ApplicationIcon.h"
#include "app/database/RecordImport.h"
#include "app/database/RecordReport.h"
#include "app/startup/CZentrix2App.h"
#include "app/ExitCode.h"
#include "app/headless/HeadlessStation.h"
#include "app/QtOperatorMessages.h"
#include "app/startup/QtTranslations.h"
#include "app/startup/SingleInstanceGuard.h"
#include "app/SourceRevision.h"
#include "app/startup/StationWindowFactory.h"
#include "app/service/HeadlessServiceTools.h"
#include "params/CRegEditClass.h"
#include "tools/AboutTexts.h"
#include "tools/HeadlessUpdateCheck.h"

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Help and option errors need no display and must not take the single-instance lock.
    const zx::CommandLine early = zx::parseCommandLine(argumentsOf(argc, argv));
    if (!early.optionError.isEmpty()) {
        std::fprintf(stderr, "zentrix2: %s\nTry 'zentrix2 --help'.\n", qUtf8Printable(early.optionError));
        return zx::kExitUsageError;
    }
    if (early.helpRequested) {
        std::fputs(qUtf8Printable(zx::usageText()), stdout);
        return zx::kExitOk;
    }
    if (early.versionRequested) {
        std::printf("zentrix2 %s (source %s)\n", zx::ProgramVersionText(zx::kProgramVersion).c_str(),
                    zx::kSourceRevision);
        return zx::kExitOk;
    }

    if (early.options.checkUpdate) {
        // Touches no device, so it needs no single-instance lock.
        QCoreApplication application(argc, argv);
        const std::optional<QString> server =
            early.options.updateServer.isEmpty() ? std::nullopt : std::optional<QString>(early.options.updateServer);
        return zx::RunHeadlessUpdateCheck(zx::CRegEditClass(), server, std::cout);
    }

    if (early.runMode == zx::RunMode::ImportRecords) {
        // Reads files and writes a database: no device, no window, no single-instance lock.
        QCoreApplication application(argc, argv);
        return zx::RunRecordImport(early.options, std::cout);
    }
    if (early.runMode == zx::RunMode::Report) {
        QCoreApplication application(argc, argv);
        return zx::RunRecordReport(early.options, std::cout);
    }

    if (early.options.headless) {
        QCoreApplication application(argc, argv);
        // A simulated run drives no hardware, so several may run side by side (tests do).
        std::optional<zx::SingleInstanceGuard> guard;
        if (!early.options.simulate) {
            guard.emplace(zx::SingleInstanceGuard::defaultLockPaths());
            if (guard->acquire() == zx::SingleInstanceGuard::Result::HeldByAnother) {
                std::fputs("已经运行了一个程序，禁止同时开启两个相同的程序!\n", stderr);
                return zx::kExitAlreadyRunning;
            }
        }
        if (early.runMode == zx::RunMode::SelfTest) return zx::RunHeadlessSelfTest(early.options, std::cout);
        if (early.runMode == zx::RunMode::Recovery) return zx::RunHeadlessRecovery(early.options, std::cout);
        return zx::RunHeadless(early.options, std::cout);
    }

    QApplication application(argc, argv);
    // Message boxes are captioned with the program's name, as its windows are.
    QApplication::setApplicationName(QStringLiteral("Zentrix2"));
    zx::QtTranslations::Install(application);  // Qt's own dialogs in the station's Chinese
    QApplication::setWindowIcon(zx::ApplicationIcon());  // the tool windows' too
    QApplication::setDesktopFileName(QStringLiteral("zentrix2"));
    zx::QtOperatorMessages messages;
    zx::StationWindowFactory windows;
    zx::CZentrix2App zentrix2(messages, windows, zx::SingleInstanceGuard::defaultLockPaths());
    // Parsed again: QApplication has taken out its own options (-platform, -style, ...).
    return zentrix2.run(zx::parseCommandLine(QApplication::arguments()));
}
