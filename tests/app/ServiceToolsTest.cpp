// The self-test and recovery windows on simulated controllers: the run as the technician sees it
// (captions, buttons, the coloured report), a failed step with its advice, the forced stop, the
// recovery buttons' rules and messages, and the controller going away.
// With ZX_SCREENSHOT_DIR set, the windows are saved there as pictures.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <optional>

#include "MainWindowSupport.h"
#include "app/service/CRecoverTools.h"
#include "app/service/CTestTools.h"

namespace zx {
namespace {

using testing_support::RecordingMessages;
using testing_support::WaitFor;

// Both tool windows use these exact captions. The first appears while no controller is linked. The
// second appears once the simulated controller is linked and reports the firmware and identity
// values these scenarios produce when they set no controller section.
const QString kNotFound = QString::fromUtf8("Zentrix2 Tester - 未找到设备");
const QString kConnected = QString::fromUtf8("Zentrix2 Tester(FW=2.0[F=0xA2 V=0x00 B=0xAB]) - 设备已经连接");

// A simulated run's options with the scenario written into a temporary folder.
struct SimulatedRun {
    // The scenario is taken by value, so merge_patch edits this copy. It always sets
    // reportIntervalUs to 0 and replaces any value the scenario gave.
    explicit SimulatedRun(nlohmann::json scenario) {
        scenario.merge_patch({{"timing", {{"reportIntervalUs", 0}}}});
        const QString file = folder.filePath(QStringLiteral("scenario.json"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray::fromStdString(scenario.dump()));
        out.close();
        // The options send the window to the simulation, with the scenario file and a run
        // subfolder in the same temporary directory. Everything a run writes is then removed when
        // the directory is destroyed.
        options.simulate = true;
        options.scenarioFile = file;
        options.simulationFolder = folder.filePath(QStringLiteral("run"));
    }
    // The directory is declared first, so it is destroyed last, after the options that name paths
    // inside it.
    QTemporaryDir folder;
    StartupOptions options;
    RecordingMessages messages;
};

// Saving happens only when the variable is set. The picture goes into that folder under `name`,
// and a failed save is ignored.
void SaveScreenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("ZX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QLatin1String(name));
}

// The character format of the log fragment that holds `text`.
std::optional<QTextCharFormat> FormatOf(const QTextEdit& log, const QString& text) {
    // Fragments are searched in document order and the first match wins. A text split across two
    // fragments with different formats is not found and gives nullopt.
    for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text)) return it.fragment().charFormat();
        }
    }
    return std::nullopt;
}

// One row of the format table. `points` is compared with the fragment's point size.
struct ExpectedFormat {
    const char* text;
    bool bold;
    QColor colour;
    double points;
};

// Each subclass passes its scenario to this constructor. The window is built here but not shown
// until ShowConnected. Child widgets are looked up by object name.
class SelfTestWindow : public testing::Test {
  protected:
    explicit SelfTestWindow(const nlohmann::json& scenario) : run(scenario) {
        window = std::make_unique<CTestTools>(run.options, run.messages);
        log = window->findChild<QTextEdit*>(QStringLiteral("1053"));
        test = window->findChild<QPushButton*>(QStringLiteral("1051"));
        stop = window->findChild<QPushButton*>(QStringLiteral("1052"));
    }
    QString Log() const { return log->toPlainText(); }
    // Between runs the start button is enabled and the stop button is disabled. During a run both
    // are reversed.
    bool Idle() const { return test->isEnabled() && !stop->isEnabled(); }
    // Waits, with WaitFor's default timeout, for the connected caption. It then checks that the
    // buttons are idle and that the grid has 32 columns and 52 rows.
    void ShowConnected() {
        window->show();
        ASSERT_TRUE(WaitFor([&] { return window->windowTitle() == kConnected; }))
            << qPrintable(window->windowTitle());
        EXPECT_TRUE(Idle());
        EXPECT_EQ(window->Grid().XCount(), 32);
        EXPECT_EQ(window->Grid().YCount(), 52);
    }

    // The run is declared before the window, which is built from run.options and run.messages.
    // Members are destroyed in reverse order, so the window goes first.
    SimulatedRun run;
    std::unique_ptr<CTestTools> window;
    QTextEdit* log = nullptr;
    QPushButton* test = nullptr;
    QPushButton* stop = nullptr;
};

class GoodBoard : public SelfTestWindow {
  protected:
    // The finger sweep repeats, so the simulated panel keeps changing. That lets step 7 finish on
    // its own instead of waiting for a stop.
    GoodBoard()
        : SelfTestWindow(
              {{"fingerSweep", {{"stepMs", 150}, {"radius", 8}, {"depth", 200}, {"repeat", true}}}}) {}
};

TEST_F(GoodBoard, PassesEveryStepAndSaysTheBoardCanShip) {
    ShowConnected();
    // The button states change as soon as the click returns, before any step has run.
    test->click();
    EXPECT_FALSE(test->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    // The whole seven-step run gets up to 90 seconds to write its closing verdict.
    ASSERT_TRUE(
        WaitFor([&] { return Log().contains(QString::fromUtf8("此块板子是好的，可以出货！")); }, 90000))
        << qPrintable(Log());
    EXPECT_TRUE(Idle());
    // Each step number from 1 to 7 must appear followed by a dot.
    for (int step = 1; step <= 7; ++step)
        EXPECT_TRUE(Log().contains(QString::number(step) + QLatin1Char('.'))) << step;
    // 51 and 31 are the largest indices for a grid with 52 rows and 32 columns.
    EXPECT_EQ(window->Grid().GetStatus(51, 31), grid::NS_PASS);

    // Each kind of line keeps its own format: bold, colour, height (twips / 20 points), Arial.
    for (const ExpectedFormat& e : {
             // A line's height is stored in twips, and 20 twips make one point. A height of 200
             // gives 10 points here, and 400 gives the verdict line's 20.
             ExpectedFormat{"[此次样品测试时间是: ", false, QColor(0, 0, 155), 10},
             ExpectedFormat{"1.USB测试（测试USB是否能够联通）", true, QColor(100, 100, 200), 10},
             ExpectedFormat{"1.USB测试:通过", true, QColor(100, 200, 100), 10},
             ExpectedFormat{"最大值=", false, QColor(0, 0, 0), 10},
             ExpectedFormat{"此块板子是好的，可以出货！", true, QColor(100, 155, 100), 20},
         }) {
        const auto format = FormatOf(*log, QString::fromUtf8(e.text));
        // The ASSERT ends the test at the first text that has no fragment, before the optional is
        // dereferenced.
        ASSERT_TRUE(format.has_value()) << e.text;
        EXPECT_EQ(format->fontWeight() == QFont::Bold, e.bold) << e.text;
        EXPECT_EQ(format->foreground().color(), e.colour) << e.text;
        EXPECT_EQ(format->fontPointSize(), e.points) << e.text;
        EXPECT_EQ(format->fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")}) << e.text;
    }
    SaveScreenshot(*window, "selftest-passed.png");
    // A passing run must not raise any message box.
    EXPECT_TRUE(run.messages.shown.empty());
}

class ShortedBoard : public SelfTestWindow {
  protected:
    // The advice line later quotes this position as X=3Y=10, with no separator between the two
    // values.
    ShortedBoard() : SelfTestWindow({{"short", {{"kind", 2}, {"x", 3}, {"y", 10}}}}) {}
};

TEST_F(ShortedBoard, StopsAtTheShortStepWithItsAdvice) {
    ShowConnected();
    test->click();
    // The failure line can appear before the buttons are restored, so Idle is awaited rather than
    // checked once.
    ASSERT_TRUE(WaitFor([&] { return Log().contains(QString::fromUtf8("5.短路测试:失败")); }, 30000))
        << qPrintable(Log());
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    // The numbered advice lines sit directly above the step 5 result line, each one ending in a
    // newline.
    EXPECT_TRUE(Log().contains(QString::fromUtf8(
        "维修建议按检查优先顺序排列如下：\n->1：请检查 X=3Y=10 提示的短路点，请顺着H1或者H2查找【对地短路】\n"
        "->2：请检查核心板U1邦定是否正常。\n->3：请检查核心板U4贴在主板上四边焊接是否正常。\n5.短路测试:"
        "失败")))
        << qPrintable(Log());
    // The run stops at the failed step, so step 6 never starts.
    EXPECT_FALSE(Log().contains(QString::fromUtf8("6.rawdata")));
    const auto failed = FormatOf(*log, QString::fromUtf8("5.短路测试:失败"));
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->foreground().color(), QColor(255, 100, 100));
    EXPECT_EQ(failed->fontWeight(), QFont::Bold);
    // Advice text keeps the plain black, non-bold format, while the failure line above it is bold.
    const auto advice = FormatOf(*log, QString::fromUtf8("->2：请检查核心板U1邦定"));
    ASSERT_TRUE(advice.has_value());
    EXPECT_EQ(advice->foreground().color(), QColor(0, 0, 0));
    EXPECT_NE(advice->fontWeight(), QFont::Bold);
    SaveScreenshot(*window, "selftest-short.png");
}

// No finger: step 7 waits until the technician stops the run; a new run can then start.
class BoardWithoutFinger : public SelfTestWindow {
  protected:
    // An empty scenario has no finger sweep, so step 7 sees no signal change.
    BoardWithoutFinger() : SelfTestWindow(nlohmann::json::object()) {}
};

TEST_F(BoardWithoutFinger, ForcedStopEndsTheWaitAndANewRunCanStart) {
    ShowConnected();
    test->click();
    // The step 7 heading, written with its opening bracket, is awaited first, so the stop lands
    // while step 7 is waiting.
    ASSERT_TRUE(WaitFor([&] { return Log().contains(QString::fromUtf8("7.信号变化读取（")); }, 30000));
    stop->click();
    // The forced-stop line, followed by a blank line, must be the last thing in the log within 5
    // seconds.
    ASSERT_TRUE(WaitFor([&] { return Log().endsWith(QString::fromUtf8("强制取消测试！\n\n")); }, 5000))
        << qPrintable(Log());
    EXPECT_TRUE(Idle());
    // Step 7 never writes its result line, the one with a colon.
    EXPECT_FALSE(Log().contains(QString::fromUtf8("7.信号变化读取:")));
    const auto stopped = FormatOf(*log, QString::fromUtf8("强制取消测试！"));
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->foreground().color(), QColor(155, 100, 100));
    // The forced-stop line uses 20 points, the same height as the passing verdict.
    EXPECT_EQ(stopped->fontPointSize(), 20);

    // After a forced stop the start button works again. The wait looks for the timestamp heading
    // at the start of the log and a passed first step.
    test->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            return Log().startsWith(QString::fromUtf8("[此次样品测试时间是: ")) &&
                   Log().contains(QString::fromUtf8("1.USB测试:通过"));
        },
        30000));
    EXPECT_TRUE(run.messages.shown.empty());
}

class UnpluggedBoard : public SelfTestWindow {
  protected:
    // The controller is unplugged 400 ms into the simulation.
    UnpluggedBoard()
        : SelfTestWindow({{"hotplug", {{{"atMs", 400}, {"device", "controller"}, {"plugged", false}}}}}) {}
};

TEST_F(UnpluggedBoard, RemovalEmptiesTheGridAndTheCaption) {
    ShowConnected();
    // Losing the controller restores the not-found caption and empties the grid.
    ASSERT_TRUE(WaitFor([&] { return window->windowTitle() == kNotFound; }));
    EXPECT_EQ(window->Grid().XCount(), 0);
    EXPECT_TRUE(Idle());  // a run still tries: its step 1 opens the link again
}

// ---- recovery -------------------------------------------------------------------------------

struct RecoveryWindow {
    // Unlike the self-test fixture, this window is shown as soon as it is built.
    explicit RecoveryWindow(const nlohmann::json& scenario) : run(scenario) {
        window = std::make_unique<CRecoverTools>(run.options, run.messages);
        identity = window->findChild<QLineEdit*>(QStringLiteral("1054"));
        oldGeneration = window->findChild<QPushButton*>(QStringLiteral("1055"));
        newGeneration = window->findChild<QPushButton*>(QStringLiteral("1056"));
        window->show();
    }
    SimulatedRun run;
    std::unique_ptr<CRecoverTools> window;
    QLineEdit* identity = nullptr;
    QPushButton* oldGeneration = nullptr;
    QPushButton* newGeneration = nullptr;
};

TEST(RecoveryWindowTest, OldGenerationOnlyForFirmwareBefore0x12) {
    // Version 17 is 0x11, which appears as 1.1 in both the identity field and the caption. The
    // new-generation button being enabled marks the connection.
    RecoveryWindow old(nlohmann::json::parse(R"({"controller": {"version": 17}})"));
    ASSERT_TRUE(WaitFor([&] { return old.newGeneration->isEnabled(); }));
    EXPECT_TRUE(old.oldGeneration->isEnabled());
    EXPECT_EQ(old.identity->text(), QString::fromUtf8("固件版本1.1,Family=0xA2 Variant=0x00 Build=0xAB"));
    EXPECT_EQ(old.window->windowTitle(),
              QString::fromUtf8("Zentrix2 Tester(FW=1.1[F=0xA2 V=0x00 B=0xAB]) - 设备已经连接"));
    SaveScreenshot(*old.window, "recover.png");

    // Version 18 is 0x12, the first version for which the old-generation button stays disabled.
    RecoveryWindow current(nlohmann::json::parse(R"({"controller": {"version": 18}})"));
    ASSERT_TRUE(WaitFor([&] { return current.newGeneration->isEnabled(); }));
    EXPECT_FALSE(current.oldGeneration->isEnabled());
}

TEST(RecoveryWindowTest, EachButtonTellsItsSuccess) {
    RecoveryWindow w(nlohmann::json::parse(R"({"controller": {"version": 17}})"));
    ASSERT_TRUE(WaitFor([&] { return w.oldGeneration->isEnabled(); }));
    // Both clicks report at once: the two messages are counted right after the clicks, with no
    // wait.
    w.oldGeneration->click();
    w.newGeneration->click();
    // The size is asserted before the messages are indexed.
    ASSERT_EQ(w.run.messages.shown.size(), 2u);
    EXPECT_EQ(w.run.messages.shown[0].text, QString::fromUtf8("初始化成功！"));
    EXPECT_EQ(w.run.messages.shown[1].text, QString::fromUtf8("新版本高速版本初始化成功！"));
}

TEST(RecoveryWindowTest, RemovalDisablesBothButtons) {
    // The controller is unplugged 300 ms after start.
    RecoveryWindow w(
        nlohmann::json::parse(R"({"hotplug": [{"atMs": 300, "device": "controller", "plugged": false}]})"));
    EXPECT_TRUE(w.newGeneration->isEnabled());  // connected when shown
    // The caption and the cleared identity field are awaited together, and only then are the
    // buttons checked.
    ASSERT_TRUE(
        WaitFor([&] { return w.window->windowTitle() == kNotFound && w.identity->text().isEmpty(); }));
    EXPECT_FALSE(w.oldGeneration->isEnabled());
    EXPECT_FALSE(w.newGeneration->isEnabled());
}

}  // namespace
}  // namespace zx
