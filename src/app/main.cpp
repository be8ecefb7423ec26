#include <QApplication>
#include <cstdio>

#include "app/CZentrix2App.h"
#include "app/ExitCode.h"
#include "app/QtOperatorMessages.h"
#include "app/StationWindowFactory.h"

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

    QApplication application(argc, argv);
    zx::QtOperatorMessages messages;
    zx::StationWindowFactory windows;
    zx::CZentrix2App zentrix2(messages, windows, zx::SingleInstanceGuard::defaultLockPath());
    // Parsed again: QApplication has taken out its own options (-platform, -style, ...).
    return zentrix2.run(zx::parseCommandLine(QApplication::arguments()));
}
