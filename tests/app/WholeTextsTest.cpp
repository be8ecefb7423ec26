// Every text of the station's windows and dialogs is whole at 1024×768 and 1920×1080: measured
// with the fonts the widgets draw in (QFontMetrics), each label, button, check box, read-only line
// and status pane is wide enough for its text, and each window for its title (with room for the
// title bar's buttons).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>

#include "MainWindowSupport.h"
#include "acquisition/Station.h"
#include "app/areas/GroupSetting.h"
#include "app/service/CRecoverTools.h"
#include "app/service/CTestTools.h"
#include "app/window/CStatusBarEx.h"
#include "app/window/CZentrix2Dlg.h"
#include "app/yield/NodeMapWidget.h"
#include "app/yield/YieldWindow.h"
#include "params/FileTestSupport.h"
#include "records/database/DatabaseTestSupport.h"
#include "tools/CAboutDlg.h"

namespace zx {
namespace {

using testing_support::FastScenario;
using testing_support::RecordingMessages;
using testing_support::ShowConnected;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;

constexpr int kTitleBarButtons = 160;  // icon, minimise, maximise and close of a title bar

QString Plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));  // mnemonics are not drawn
    return text;
}

std::string Name(const QWidget& w) {
    return (w.metaObject()->className() + std::string(" ") + w.objectName().toStdString());
}

// The texts of `window` and its visible widgets that do not fit, described.
std::vector<std::string> CutTexts(const QWidget& window) {
    std::vector<std::string> cut;
    const auto check = [&](bool fits, const QWidget& w, const QString& text) {
        if (!fits) cut.push_back(Name(w) + " \"" + text.toStdString() + "\" in " + std::to_string(w.width()) + " px");
    };
    const QFontMetrics titleFont(window.font());
    check(titleFont.horizontalAdvance(window.windowTitle()) + kTitleBarButtons <= window.width(), window,
          window.windowTitle());
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        const QFontMetrics fm(w->font());
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
            if (label->wordWrap()) {
                check(label->heightForWidth(label->width()) <= label->height(), *label, label->text());
            } else {
                check(fm.horizontalAdvance(Plain(label->text())) <= label->contentsRect().width(), *label,
                      label->text());
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w);
                   button && !button->text().isEmpty()) {
            // The style's size for the text (and icon, box or frame) against what the button got.
            check(button->sizeHint().width() <= button->width(), *button, button->text());
        } else if (const auto* line = qobject_cast<const QLineEdit*>(w); line && line->isReadOnly()) {
            const int frame = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, line);
            check(fm.horizontalAdvance(line->text()) + 2 * frame + 4 <= line->width(), *line, line->text());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w); box && !box->title().isEmpty()) {
            check(box->minimumSizeHint().width() <= box->width(), *box, box->title());
        }
    }
    return cut;
}

void ExpectWhole(const QWidget& window) {
    for (const std::string& c : CutTexts(window)) ADD_FAILURE() << "cut off: " << c;
}

struct ScreenSize {
    const char* name;
    QSize size;
};

class WholeTextsTest : public testing::TestWithParam<ScreenSize> {};

// The main window fills the screen; its status bar shows the widest texts of each pane (the
// statistics of a failing panel with the screen limits on, the system name of a simulated run,
// the buzzer sounding).
TEST_P(WholeTextsTest, MainWindowAndItsStatusBar) {
    SimulatedWindow w(FastScenario(
        {{"panel",
          {{"baseline", 30000},
           {"noise", 80},
           {"defects", {{{"x", 5}, {"y", 7}, {"kind", "low"}, {"value", 12000}}}}}}}));
    w.window->resize(GetParam().size);
    ShowConnected(w);
    CStatusBarEx& bar = *w.window->StatusBar();
    ASSERT_TRUE(WaitFor([&] {
        return bar.PaneText(1).contains(QString::fromUtf8("均方差")) &&
               bar.PaneText(3) == QString::fromUtf8("蜂鸣器：响");
    })) << qPrintable(bar.PaneText(1));
    bar.SetPaneText(1, QString::fromUtf8("最大值=65535(NG) 最小值=12000(NG) 极差=53535(NG) 均方差=12345(NG) "));
    for (int pane = 0; pane < bar.PaneCount(); ++pane) {
        SCOPED_TRACE(pane);
        const QRect r = bar.PaneRect(pane);
        EXPECT_LE(r.right(), bar.width() - 1) << "inside the bar";
        const QFont font = bar.PaneFont(pane);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(bar.PaneText(pane)), bar.TextRoom(pane))
            << qPrintable(bar.PaneText(pane));
        EXPECT_GE(font.pixelSize(), 16) << qPrintable(bar.PaneText(pane)) << " is still readable";
    }
    ExpectWhole(*w.window);
}

// The self-test and recovery windows with a controller connected (their longest caption).
TEST_P(WholeTextsTest, ServiceToolWindows) {
    SimulatedWindow w(FastScenario(), true);
    StartupOptions options = w.window->startupOptions();
    for (int tool = 0; tool < 2; ++tool) {
        SCOPED_TRACE(tool == 0 ? "self-test" : "recovery");
        RecordingMessages messages;
        std::unique_ptr<QDialog> window;
        if (tool == 0) window = std::make_unique<CTestTools>(options, messages);
        else window = std::make_unique<CRecoverTools>(options, messages);
        window->show();
        ASSERT_TRUE(WaitFor([&] { return window->windowTitle().contains(QString::fromUtf8("设备已经连接")); }))
            << qPrintable(window->windowTitle());
        if (tool == 0) window->resize(window->size().boundedTo(GetParam().size));
        ExpectWhole(*window);
    }
}

// The area dialog as a double-click opens it: the area's statistics with the spread.
TEST_P(WholeTextsTest, AreaDialogOpenedByADoubleClick) {
    RecordingMessages messages;
    GroupSetting dialog({GroupSetting::kTouchArea,
                         QString::fromUtf8("最大值=65535,最小值=12000,平均值=30000,均方差=12345.67"), 32000,
                         19000, 32},
                        messages);
    dialog.show();
    ExpectWhole(dialog);
    CAboutDlg about;
    about.show();
    ExpectWhole(about);
}

// The yield window as it opens, with the figures of records that failed for every cause, and
// with the message of a database it cannot read.
TEST_P(WholeTextsTest, YieldWindowWithFiguresAndWithAFailure) {
    test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "records.sqlite";
    {
        RecordDatabase db = RecordDatabase::Sqlite(file);
        ASSERT_TRUE(db.Open()) << db.LastError();
        for (std::int64_t counter = 0; counter < 100; ++counter) {
            RecordRow row = test::SampleRow(counter);
            row.recordedAt = QDateTime::currentSecsSinceEpoch() - 100 + counter;
            row.model = "RU-VIR888-" + std::to_string(counter % 3) + "-长型号名称";
            row.failures = {{2, 1, "adjacent"}, {2, 1, "low"}, {1, 0, "high"}, {0, 0, "sample"}, {0, 1, "short"}};
            ASSERT_TRUE(db.Insert(row)) << db.LastError();
        }
    }
    const std::filesystem::path unreadable = folder.path() / "a folder, not a file";
    std::filesystem::create_directories(unreadable);
    for (const std::filesystem::path& database : {file, unreadable}) {
        SCOPED_TRACE(database.string());
        YieldWindow window(database);
        window.resize(window.sizeHint().boundedTo(GetParam().size));
        window.show();
        ASSERT_TRUE(WaitFor([&] { return !window.Querying(); }));
        // The longest information line: a node's drift with its means and readings.
        NodeMapWidget& drift = window.DriftMap();
        window.findChild<QTabWidget*>()->setCurrentWidget(&drift);
        WaitFor([] { return false; }, 50);
        const QPointF at = drift.CellRect(2, 0).center();
        QMouseEvent move(QEvent::MouseMove, at, drift.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&drift, &move);
        if (database == file) {
            EXPECT_TRUE(drift.HoverText().contains(QString::fromUtf8("首小时均值")));
        }
        WaitFor([] { return false; }, 100);  // the layout follows the new texts
        ExpectWhole(window);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WholeTextsTest,
                         testing::Values(ScreenSize{"At1024x768", QSize(1024, 768 - 60)},
                                         ScreenSize{"At1920x1080", QSize(1920, 1080 - 60)}),
                         [](const testing::TestParamInfo<ScreenSize>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zx
