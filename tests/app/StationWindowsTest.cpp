// The real windows, run modally by the real start-up and closed the way an operator would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "ArgumentsName.h"
#include "app/startup/CZentrix2App.h"
#include "app/window/CZentrix2Dlg.h"
#include "app/ExitCode.h"
#include "app/startup/StationWindowFactory.h"

namespace zx {
namespace {

// Any operator message fails the test and prints the message's text.
class NoMessages final : public OperatorMessages {
  public:
    void show(const OperatorMessage& message) override { ADD_FAILURE() << qPrintable(message.text); }
};

// Records what the active modal window showed. The defaulted == compares every field.
struct ShownWindow {
    QString objectName;
    QString title;
    bool maximised = false;
    bool maximisable = false;
    QString scenarioFile;  // of the main window
    bool operator==(const ShownWindow&) const = default;
};

void PrintTo(const ShownWindow& w, std::ostream* os) {
    *os << qPrintable(w.objectName) << " \"" << qPrintable(w.title) << "\" maximised=" << w.maximised
        << " maximisable=" << w.maximisable << " scenario=" << qPrintable(w.scenarioFile);
}

struct StationWindowCase {
    QStringList arguments;
    ShownWindow expected;
};

void PrintTo(const StationWindowCase& c, std::ostream* os) {
    *os << '"' << qPrintable(c.arguments.join(' ')) << '"';
}

class StationWindowsTest : public testing::TestWithParam<StationWindowCase> {};

TEST_P(StationWindowsTest, ShownWindowRunsUntilTheOperatorClosesIt) {
    QTemporaryDir runtimeDir;
    NoMessages messages;
    StationWindowFactory factory;
    // This uses the real window factory. The lock sits in a fresh temporary folder, so no other
    // test's lock interferes.
    CZentrix2App app(messages, factory, QStringList{runtimeDir.filePath(QStringLiteral("zentrix2.lock"))});

    std::optional<ShownWindow> shown;
    QTimer closer;
    // Every 10 ms the timer looks for a visible modal window, records its state and closes it.
    // Closing ends the modal run, which lets app.run return.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !window->isVisible()) return;
        // The cast gives null for the tool windows, so their scenario file is recorded as empty.
        const auto* mainWindow = qobject_cast<CZentrix2Dlg*>(window);
        shown = ShownWindow{window->objectName(), window->windowTitle(), window->isMaximized(),
                            window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint),
                            mainWindow ? mainWindow->startupOptions().scenarioFile : QString()};
        window->close();
    });
    closer.start(10);

    // A window closed by the operator counts as a successful exit.
    EXPECT_EQ(app.run(parseCommandLine(QStringList{QStringLiteral("zentrix2")} + GetParam().arguments)),
              kExitOk);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, GetParam().expected);
}

// The tool windows open without a device, so they show the not-found caption.
const QString kToolCaption = QString::fromUtf8("Zentrix2 Tester - 未找到设备");

INSTANTIATE_TEST_SUITE_P(
    Modes, StationWindowsTest,
    testing::Values(StationWindowCase{{}, {"102", QString::fromUtf8("Zentrix2 - 设备未连接"), true, true, ""}},
                    // demo.json does not exist: the window opens, disconnected, marked as a simulation.
                    StationWindowCase{{"--simulate=demo.json"},
                                      {"102", QString::fromUtf8("Zentrix2 - 设备未连接 [模拟]"), true, true, "demo.json"}},
                    StationWindowCase{{"test"}, {"141", kToolCaption, false, false, ""}},
                    StationWindowCase{{"recover"}, {"142", kToolCaption, false, false, ""}}),
    [](const testing::TestParamInfo<StationWindowCase>& row) {
        return test::ArgumentsName(row.param.arguments);
    });

}  // namespace
}  // namespace zx
