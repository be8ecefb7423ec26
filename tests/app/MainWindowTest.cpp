// The main window on a simulated station: menus by command ID, check marks that follow the state,
// the connection states, the title and status bar after judged frames, keys that must not close
// the window, the layout, the frame capture and closing.

#include <gtest/gtest.h>

#include <thread>

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "../tools/LocalHttpServer.h"
#include "MainWindowSupport.h"
#include "app/ExitCode.h"
#include "acquisition/Station.h"
#include "app/gridview/CColorGridWidget.h"
#include "app/gridview/GridOverlayLayers.h"
#include "app/window/CStatusBarEx.h"
#include "app/devices/StationDevices.h"
#include "app/window/StationMenus.h"
#include "tools/AboutTexts.h"
#include "tools/CAboutDlg.h"
#include "tools/TutorialLocations.h"

namespace zx {
namespace {

using testing_support::FastScenario;
using testing_support::ShowConnected;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;

// Menu entries are found by object name: each QAction carries its numeric command ID as its name.
// The result is nullptr for an ID the window does not have.
QAction* ActionOf(const QWidget& window, int id) {
    return window.findChild<QAction*>(QString::number(id));
}


// SetUp blocks until the window is shown, pane 0 reads connected and more than two frames have
// been judged; a failed wait in ShowConnected is a fatal failure, so the test body is then
// skipped.
class ConnectedWindowTest : public testing::Test {
protected:
    void SetUp() override { ShowConnected(w); }
    // The window is built in the member initialiser from the default FastScenario, so every test
    // of this fixture runs with no timing delays.
    SimulatedWindow w{FastScenario()};
};

// A command ID paired with the exact text its action must carry, ampersand mnemonics included.
struct MenuItem {
    int id;
    const char* text;
};

// The window is built but never shown, so every action must exist and carry its text before any
// station connects.
TEST(MainWindowMenusTest, EveryCommandCarriesItsIdAndText) {
    SimulatedWindow w(FastScenario());
    const MenuItem items[] = {{32790, "彩色"},
                              {32791, "单色"},
                              {32792, "文本"},
                              {32793, "背景"},
                              {32812, "抓取当前帧数据"},
                              {32839, "序号起始从1开始"},
                              {32863, "差值模式"},
                              {32851, "相邻点数据比较"},
                              {32853, "使能相邻点数据比较"},
                              {32861, "最大最小值限定"},
                              {32806, "全局增益设定(&C)"},
                              {32837, "单层膜Sensor设定(&S)"},
                              {32901, "使能"},
                              {32902, "反转"},
                              {32808, "软件升级(P)"},
                              {32794, "关于（&A）"},
                              {16, "关于 Zentrix2(&A)..."},
                              {32845, "基本操作视频教程"},
                              {32846, "连接方法视频教程"},
                              {32847, "样本比对功能视频教程"},
                              {32848, "相邻点比对功能视频教程"},
                              {32858, "固件恢复教程"}};
    // ASSERT_NE stops at the first missing action, because reading the text of a null action would
    // crash.
    for (const MenuItem& item : items) {
        const QAction* action = ActionOf(*w.window, item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text)) << item.id;
    }
    // The Edit title pairs an ASCII opening parenthesis with a full-width closing one; the
    // comparison is exact, so that pairing is part of what is checked.
    EXPECT_EQ(w.window->Menus().Edit()->title(), QString::fromUtf8("编辑(&E）"));
    EXPECT_EQ(w.window->Menus().Help()->title(), QString::fromUtf8("帮助(&H)"));
}

TEST(MainWindowMenusTest, WindowCarriesTheApplicationIconInEverySize) {
    SimulatedWindow w(FastScenario());
    const QList<QSize> sizes = w.window->windowIcon().availableSizes();
    // Each of the six square sizes from 16 to 256 must be among the icon's available sizes; extra
    // sizes are allowed.
    for (int size : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

// A check mark shows the state at the moment the menu opens, whoever changed it.
TEST_F(ConnectedWindowTest, CheckMarksFollowTheStateWhenTheMenuOpens) {
    Station& station = *w.window->GetStation();
    QMenu* edit = w.window->Menus().Edit();
    // Emitting aboutToShow by hand runs what the menu does before it opens, without popping it up.
    const auto open = [&] { emit edit->aboutToShow(); };

    // 32901 and 32902 are the enable and invert entries; their state is read back as bits 0x01 and
    // 0x02 of the bridge's output options.
    for (const int id : {32901, 32902}) {
        const std::uint8_t bit = id == 32901 ? 0x01 : 0x02;
        // Two rounds per entry toggle the option one way and back. Each time, the check mark must
        // equal the bit after the menu opens, whatever the starting state was.
        for (int round = 0; round < 2; ++round) {
            ActionOf(*w.window, id)->trigger();
            open();
            EXPECT_EQ(ActionOf(*w.window, id)->isChecked(), (station.Bridge().outputOptions() & bit) != 0) << id;
        }
    }
    // A third trigger, checked on the bridge without opening the menu, shows that the command
    // itself flips the cached bit.
    const bool enabledBefore = station.Bridge().outputOptions() & 0x01;
    ActionOf(*w.window, 32901)->trigger();
    EXPECT_NE((station.Bridge().outputOptions() & 0x01) != 0, enabledBefore);  // the bridge's cache toggled

    // The numbering base is changed on the grid directly, not through the menu. The mark of 32839
    // (numbering from 1) must still show it once the menu opens, and triggering the entry then
    // sets the base back to 0.
    station.Grid().SetNumberingBase(1);
    open();
    EXPECT_TRUE(ActionOf(*w.window, 32839)->isChecked());
    ActionOf(*w.window, 32839)->trigger();
    EXPECT_EQ(station.Grid().GetNumberingBase(), 0);
    open();
    EXPECT_FALSE(ActionOf(*w.window, 32839)->isChecked());
}

TEST_F(ConnectedWindowTest, DisplayStyleAndDifferenceModeFromTheGridMenu) {
    Station& station = *w.window->GetStation();
    QMenu* menu = w.window->Menus().GridContext();
    // Styles 3 down to 0 are selected through 32793 … 32790. Each trigger must leave the grid in
    // the style of the same index: 32790 colour, 32791 mono, 32792 text, 32793 background.
    for (int style = 3; style >= 0; --style) {
        ActionOf(*w.window, 32790 + style)->trigger();
        EXPECT_EQ(station.Grid().GetDisplayStyle(), style);
    }
    // The grid is set to the background style directly. Opening the menu must then move the mark
    // to 32793 and clear it from 32790, so the marks follow the grid state, not the last trigger.
    station.Grid().SetDisplayStyle(grid::STYLE_BACKGROUND);
    emit menu->aboutToShow();
    EXPECT_TRUE(ActionOf(*w.window, 32793)->isChecked());
    EXPECT_FALSE(ActionOf(*w.window, 32790)->isChecked());

    // Entering difference mode also switches the grid to the text style and adds the difference
    // bit to the test mode, while the threshold bit stays set.
    ActionOf(*w.window, 32863)->trigger();
    EXPECT_TRUE(station.Step().DifferenceMode());
    EXPECT_EQ(station.Grid().GetDisplayStyle(), grid::STYLE_TEXT);
    EXPECT_TRUE(station.Grid().GetTestMode() & grid::TM_DIFFERENCE);
    EXPECT_TRUE(station.Grid().GetTestMode() & grid::TM_THRESHOLD);
    emit menu->aboutToShow();
    EXPECT_TRUE(ActionOf(*w.window, 32863)->isChecked());
    // Difference frames are not judged: the verdict word leaves the grid.
    EXPECT_TRUE(WaitFor([&] { return !(station.Grid().GetResultFlags() & grid::RF_ACTIVE); }));

    // Leaving difference mode clears its bit and returns the grid to the colour style, not to the
    // background style that was set before it was entered.
    ActionOf(*w.window, 32863)->trigger();
    EXPECT_FALSE(station.Step().DifferenceMode());
    EXPECT_EQ(station.Grid().GetDisplayStyle(), grid::STYLE_COLOUR);
    EXPECT_FALSE(station.Grid().GetTestMode() & grid::TM_DIFFERENCE);
}

// Each key is sent as a press and a release straight to the window, which is a dialog (it has a
// result). None of the four may hide it.
TEST_F(ConnectedWindowTest, EnterEscapeAndSpaceDoNotCloseTheWindow) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w.window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(w.window.get(), &release);
        // processEvents lets any queued close take effect before visibility is checked.
        QApplication::processEvents();
        EXPECT_TRUE(w.window->isVisible()) << key;
    }
}

// Once connected, every device menu must be enabled. Colours are sampled three pixels in from the
// ends of a grab of the status bar: green at pane 0, grey near the right edge.
TEST_F(ConnectedWindowTest, ConnectedStateEnablesTheMenusAndColoursPaneZero) {
    EXPECT_EQ(w.window->BaseTitle(), QString::fromUtf8("Zentrix2 - 设备已连接 [模拟]"));
    for (QMenu* menu : w.window->Menus().DeviceMenus()) EXPECT_TRUE(menu->menuAction()->isEnabled());
    const QImage bar = w.window->StatusBar()->grab().toImage();
    EXPECT_EQ(bar.pixelColor(3, 3), QColor(0, 128, 0));                    // pane 0: green
    EXPECT_EQ(bar.pixelColor(bar.width() - 3, 3), QColor(128, 128, 128));  // pane 2: grey
    EXPECT_EQ(w.window->StatusBar()->PaneText(2), QString::fromUtf8("通用触摸屏测试系统 [模拟]"));
}

// The countdown is read as red text in the white banner box; the lost controller's verdict
// leaves with it: no word over the emptied grid, nothing after the disconnected title.
TEST_F(ConnectedWindowTest, UnpluggedControllerShowsTheCountdownAndGreysTheMenus) {
    // The test waits for a PASS verdict first, so the empty verdict read later shows that the
    // unplug cleared it.
    ASSERT_TRUE(WaitFor([&] { return w.window->GetStation()->Grid().GetVerdict() == "PASS"; }));
    // The unplug is done directly on the window's simulated controller, not through a hotplug
    // entry of the scenario.
    w.window->Devices()->Simulated()->Controller().setPresent(false);
    ASSERT_TRUE(WaitFor([&] { return w.window->BaseTitle() == QString::fromUtf8("Zentrix2 - 设备未连接 [模拟]"); }));
    ASSERT_TRUE(WaitFor([&] { return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备未连接"); }));
    const grid::TextLine banner = w.window->GetStation()->Grid().GetBanner();
    EXPECT_TRUE(banner.shown);
    // rfind from position 0 is a starts-with test: the countdown text must begin with "请等待 1",
    // whatever follows.
    EXPECT_EQ(banner.text.rfind("请等待 1", 0), 0u) << banner.text;
    EXPECT_EQ(banner.textColour, grid::COLOUR_RED);
    for (QMenu* menu : w.window->Menus().DeviceMenus()) EXPECT_FALSE(menu->menuAction()->isEnabled());

    // After the unplug, the verdict is empty, the title is the bare base title with no statistics
    // after it, and pane 1 is empty.
    EXPECT_EQ(w.window->GetStation()->Grid().GetVerdict(), "");
    EXPECT_EQ(w.window->windowTitle(), w.window->BaseTitle());
    EXPECT_EQ(w.window->StatusBar()->PaneText(1), QString());

    // The banner box spans 10 … 58 down and 10 … n × 12 + 30 across (n: its text in GBK bytes).
    const QImage picture = w.window->GridWidget()->grab().toImage();
    // red counts strongly red pixels inside the banner area; navy counts strongly blue pixels
    // anywhere in the grid picture.
    int red = 0, navy = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The test area reaches x 300, wider than the box's left part, because the box's right
            // edge grows with the countdown text. Pixels outside y 10 … 58 never count as red.
            const bool inBanner = x >= 10 && x <= 300 && y >= 10 && y <= 58;
            // A pixel counts as red only when red exceeds both green and blue by more than 60, so
            // white or grey pixels, whose channels are equal, never count.
            if (inBanner && c.red() - c.green() > 60 && c.red() - c.blue() > 60) ++red;
            if (c.blue() - c.red() > 60) ++navy;  // the PASS word is navy
        }
    // More than 100 red pixels means red text was drawn in the box; no navy pixel at all means the
    // PASS word is gone.
    EXPECT_GT(red, 100);
    EXPECT_EQ(navy, 0);
}

// Without a controller the grid menu's commands that need it are grey and do nothing when
// clicked: the area commands end in a write to it, a capture has no frame to save. The display
// commands stay usable, and all come back with the controller.
TEST(SimulatedHotplugWindowTest, GridMenuCommandsThatNeedTheControllerAreGreyWhileItIsAway) {
    // The controller leaves 4 s into the run and comes back at 12 s, which leaves several seconds
    // in which the menu can be opened without it.
    SimulatedWindow w(FastScenario({{"hotplug",
                                     {{{"atMs", 4000}, {"device", "controller"}, {"plugged", false}},
                                      {{"atMs", 12000}, {"device", "controller"}, {"plugged", true}}}}}));
    ShowConnected(w);
    QMenu* menu = w.window->Menus().GridContext();
    QWidget* grid = w.window->GridWidget();
    // A right click at the grid's centre opens the context menu. The lambda returns whether the
    // menu became visible, so callers can ASSERT on it.
    const auto openMenu = [&] {
        QTest::mouseClick(grid, Qt::RightButton, {}, grid->rect().center());
        return WaitFor([&] { return menu->isVisible(); });
    };
    const auto expectEnabled = [&](bool enabled) {
        // The entries 32780, 32781, 32783 and 32812 must be enabled exactly while the controller
        // is there. Colour, background and difference mode (32790, 32793, 32863) must stay enabled
        // in every state.
        for (const int id : {32780, 32781, 32783, 32812})
            EXPECT_EQ(ActionOf(*w.window, id)->isEnabled(), enabled) << id;
        for (const int id : {32790, 32793, 32863}) EXPECT_TRUE(ActionOf(*w.window, id)->isEnabled()) << id;
    };
    const auto paneZeroSays = [&](const char* text) {
        return WaitFor([&] { return w.window->StatusBar()->PaneText(0) == QString::fromUtf8(text); });
    };
    ASSERT_TRUE(openMenu());
    expectEnabled(true);
    menu->hide();

    ASSERT_TRUE(paneZeroSays("设备未连接"));
    ASSERT_TRUE(openMenu());
    expectEnabled(false);
    // Clicked anyway: no file dialog opens (cancelled if one does) and no message comes.
    bool dialogOpened = false;
    // A timer polls the active modal widget every 20 ms. Any file dialog that does open is
    // recorded and rejected, so the test cannot block on it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            dialog->reject();
        }
    });
    watch.start(20);
    // The menu may have closed after the previous click, so it is opened again if needed, then
    // each entry is clicked at the centre of its geometry.
    for (const int id : {32783, 32812}) {
        if (!menu->isVisible()) {
            ASSERT_TRUE(openMenu());
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(ActionOf(*w.window, id)).center());
        // A condition that never holds turns WaitFor into a 200 ms pause that keeps the event loop
        // running. This gives a command time to open a dialog or show a message.
        WaitFor([] { return false; }, 200);
    }
    EXPECT_FALSE(dialogOpened);
    // gtest streams the failure text only when the expectation fails, so front() is read only when
    // at least one message exists.
    EXPECT_TRUE(w.messages.shown.empty()) << qPrintable(w.messages.shown.front().text);
    // Pane 0 must still read disconnected here; otherwise the clicks above could have run with the
    // controller already back.
    ASSERT_EQ(w.window->StatusBar()->PaneText(0), QString::fromUtf8("设备未连接"));  // still away meanwhile
    menu->hide();

    // After the replug at 12 s, the controller-bound entries must be enabled again.
    ASSERT_TRUE(paneZeroSays("设备已连接"));
    ASSERT_TRUE(openMenu());
    expectEnabled(true);
    menu->hide();
}

// The statistics text after judged frames: in the title after eight spaces, and in pane 1 on the
// verdict's colour.
struct VerdictCase {
    const char* name;
    nlohmann::json panel;
    QColor paneColour;
};

class VerdictDisplayTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictDisplayTest, TitleAndPaneOneShowTheStatistics) {
    // The row's panel object replaces the scenario's panel through merge_patch; the other
    // FastScenario settings stay.
    SimulatedWindow w(FastScenario({{"panel", GetParam().panel}}));
    w.window->resize(1600, 900);  // wide enough for every pane at its full width
    ShowConnected(w);
    Station& station = *w.window->GetStation();
    // The title after judged frames is the base title, eight spaces, then the statistics. The wait
    // ends only when this prefix is in the title and pane 1 also has text.
    const QString prefix = w.window->BaseTitle() + QStringLiteral("        ");
    ASSERT_TRUE(WaitFor([&] {
        return w.window->windowTitle().startsWith(prefix) && !w.window->StatusBar()->PaneText(1).isEmpty();
    })) << qPrintable(w.window->windowTitle());
    const QString statistics = w.window->windowTitle().mid(prefix.size());
    EXPECT_FALSE(statistics.isEmpty());
    EXPECT_FALSE(statistics.startsWith(QLatin1Char(' ')));  // exactly eight spaces
    // The title's statistics are compared with the start of the station's current statistics text,
    // cut to the same length.
    EXPECT_EQ(statistics, QString::fromStdString(station.Step().StatisticsText()).left(statistics.size()));
    // Pane 1 is 600 px wide here, which the FastScenario's enabled screen threshold brings about.
    EXPECT_EQ(w.window->StatusBar()->PaneRect(1).width(), 600);  // screen limits enabled
    const QImage bar = w.window->StatusBar()->grab().toImage();
    // Pane 1 is sampled two pixels inside its left edge: green (0, 128, 0) for the passing row,
    // dark red (128, 0, 0) for the failing one.
    EXPECT_EQ(bar.pixelColor(w.window->StatusBar()->PaneRect(1).left() + 2, 2), GetParam().paneColour);
}

// The failing row differs from the passing one only by a single low defect at x 5, y 7 with value
// 12000, against a baseline of 30000.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, VerdictDisplayTest,
    testing::Values(VerdictCase{"pass", {{"baseline", 30000}, {"noise", 80}}, QColor(0, 128, 0)},
                    VerdictCase{"fail",
                                {{"baseline", 30000},
                                 {"noise", 80},
                                 {"defects", {{{"x", 5}, {"y", 7}, {"kind", "low"}, {"value", 12000}}}}},
                                QColor(128, 0, 0)}),
    [](const testing::TestParamInfo<VerdictCase>& param) { return param.param.name; });

// The menu bar starts with File and Edit and ends with Help; without a controller every menu but
// Help is grey (the first three: File, Edit and Tools once it is there), Help stays usable.
TEST(DisconnectedWindowTest, OnlyTheHelpMenuStaysUsable) {
    SimulatedWindow w(FastScenario());  // not shown: no controller
    const QList<QAction*> menus = w.window->Menus().Bar()->actions();
    // At least three menus are required before menus[1] and back() are read.
    ASSERT_GE(menus.size(), 3);
    EXPECT_EQ(menus.front()->text(), QString::fromUtf8("文件(&F)"));
    EXPECT_EQ(menus[1]->text(), QString::fromUtf8("编辑(&E）"));
    EXPECT_EQ(menus.back()->text(), QString::fromUtf8("帮助(&H)"));
    // Each menu's enabled state must equal whether it is the last one, Help.
    for (QAction* menu : menus)
        EXPECT_EQ(menu->isEnabled(), menu == menus.back()) << qPrintable(menu->text());
}

TEST(DisconnectedWindowTest, BadScenarioIsReportedAndTheWindowOpensDisconnected) {
    // With writeScenario false, scenario.json is never written. Showing the window must then
    // produce exactly one message naming that file, while the window still opens disconnected.
    SimulatedWindow w(nlohmann::json{}, false);  // no scenario file
    w.window->show();
    QApplication::processEvents();
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_TRUE(w.messages.shown[0].text.contains(QStringLiteral("scenario.json")));
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.window->windowTitle(), QString::fromUtf8("Zentrix2 - 设备未连接 [模拟]"));
    for (QMenu* menu : w.window->Menus().DeviceMenus()) EXPECT_FALSE(menu->menuAction()->isEnabled());
    EXPECT_EQ(w.window->StatusBar()->PaneText(0), QString::fromUtf8("设备未连接"));
    const QImage bar = w.window->StatusBar()->grab().toImage();
    // All three panes are sampled two pixels inside their left edge and must be grey.
    for (int pane = 0; pane < 3; ++pane)
        EXPECT_EQ(bar.pixelColor(w.window->StatusBar()->PaneRect(pane).left() + 2, 2), QColor(128, 128, 128));
    // Commands without a station do nothing, and closing works.
    ActionOf(*w.window, 32901)->trigger();
    // Both commands are triggered with no station; the test then requires only that closing still
    // hides the window.
    ActionOf(*w.window, 32812)->trigger();
    w.window->close();
    EXPECT_FALSE(w.window->isVisible());
}

// A settings store that cannot be used (here Zentrix2.ini is a folder) shows in the right-hand
// pane, white on dark red, until a write works again.
TEST(SettingsStoreWindowTest, AFailingStoreShowsInTheStatusBarUntilItWorksAgain) {
    SimulatedWindow w(FastScenario());
    const QString storeFile = w.folder.filePath(QStringLiteral("run/Zentrix2.ini"));
    // mkpath makes a folder where the settings file would be in the simulation folder. Pane 2 must
    // then carry the system's "Is a directory" error and the path, on dark red.
    ASSERT_TRUE(QDir().mkpath(storeFile));
    w.window->show();
    CStatusBarEx& bar = *w.window->StatusBar();
    ASSERT_TRUE(WaitFor([&] { return bar.PaneText(2).startsWith(QString::fromUtf8("设置无法")); }))
        << qPrintable(bar.PaneText(2));
    EXPECT_TRUE(bar.PaneText(2).contains(QStringLiteral("Is a directory")));
    EXPECT_TRUE(bar.PaneText(2).contains(storeFile));
    const auto paneColour = [&bar] { return bar.grab().toImage().pixelColor(bar.PaneRect(2).left() + 2, 2); };
    EXPECT_EQ(paneColour(), QColor(128, 0, 0));
    EXPECT_TRUE(w.messages.shown.empty());  // a status, not a message box

    // After the folder is removed, one successful write (return value 0) must bring pane 2 back to
    // its normal text on grey.
    ASSERT_TRUE(QDir(storeFile).removeRecursively());
    ASSERT_EQ(w.window->GetStation()->Store().WriteDword("Software\\Zentrx2\\DiffMode", "Gain", 4), 0);
    ASSERT_TRUE(WaitFor([&] { return bar.PaneText(2) == QString::fromUtf8("通用触摸屏测试系统 [模拟]"); }))
        << qPrintable(bar.PaneText(2));
    EXPECT_EQ(paneColour(), QColor(128, 128, 128));
}

// The scenario's unplug and replug times play in the window as in a headless run: the window
// shows the controller go and, plugged back, come again.
TEST(SimulatedHotplugWindowTest, TheScenarioUnplugsAndReplugsTheController) {
    // The unplug at 6 s and replug at 8 s must show in pane 0 in order, first as disconnected and
    // then as connected again.
    SimulatedWindow w(FastScenario({{"hotplug",
                                     {{{"atMs", 6000}, {"device", "controller"}, {"plugged", false}},
                                      {{"atMs", 8000}, {"device", "controller"}, {"plugged", true}}}}}));
    ShowConnected(w);
    ASSERT_TRUE(
        WaitFor([&] { return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备未连接"); }));
    ASSERT_TRUE(
        WaitFor([&] { return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备已连接"); }));
    EXPECT_TRUE(w.window->Devices()->Simulated()->Controller().present());
}

// A controller whose stored information-block CRC disagrees: the operator reads it in a box
// once for each connection, not only in the trace, and its panels are judged as usual.
TEST(SimulatedHotplugWindowTest, AWrongStoredCrcIsShownOncePerConnection) {
    // The controller reports a wrong stored CRC, is unplugged at 4 s and comes back at 6 s. One
    // error box is expected per connection, and the second must have the same text as the first.
    SimulatedWindow w(FastScenario({{"controller", {{"corruptCrc", true}}},
                                    {"hotplug",
                                     {{{"atMs", 4000}, {"device", "controller"}, {"plugged", false}},
                                      {{"atMs", 6000}, {"device", "controller"}, {"plugged", true}}}}}));
    ShowConnected(w);
    ASSERT_TRUE(WaitFor([&] { return !w.messages.shown.empty(); }));
    EXPECT_EQ(w.messages.shown[0].icon, OperatorMessage::Icon::Error);
    EXPECT_TRUE(w.messages.shown[0].text.startsWith(QStringLiteral("controller information block CRC mismatch")))
        << qPrintable(w.messages.shown[0].text);
    // Three more judged frames with still one message show that the box comes once per connection,
    // not once per frame.
    ASSERT_TRUE(testing_support::FramesGoOn(w));
    EXPECT_EQ(w.messages.shown.size(), 1u);

    ASSERT_TRUE(WaitFor([&] { return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备未连接"); }));
    ASSERT_TRUE(WaitFor([&] { return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备已连接"); }));
    ASSERT_TRUE(testing_support::FramesGoOn(w));
    ASSERT_EQ(w.messages.shown.size(), 2u);
    EXPECT_EQ(w.messages.shown[1].text, w.messages.shown[0].text);
}

TEST(DisconnectedWindowTest, ABadScenarioValueIsNamedInTheErrorMessage) {
    // A hotplug value that is an object instead of an array is refused. The message must end with
    // the file name and the broken rule, and no station is created.
    SimulatedWindow w(FastScenario({{"hotplug", {{"a", 1}}}}));
    w.window->show();
    QApplication::processEvents();
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].icon, OperatorMessage::Icon::Error);
    EXPECT_TRUE(w.messages.shown[0].text.endsWith(
        QStringLiteral("scenario.json: hotplug must be an array of objects")))
        << qPrintable(w.messages.shown[0].text);
    EXPECT_EQ(w.window->GetStation(), nullptr);
}

TEST(RefusedConfigurationTest, OperatorIsToldAndTheWindowCloses) {
    // A touch xSize of 40 is refused at start: one message ending in the program-exit notice, the
    // window hides itself, and its result is the refused-configuration exit code.
    SimulatedWindow w(FastScenario({{"controller", {{"touch", {{"xSize", 40}}}}}}));
    w.window->show();
    ASSERT_TRUE(WaitFor([&] { return !w.window->isVisible(); }));
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_TRUE(w.messages.shown[0].text.endsWith(QString::fromUtf8(",本程序即将退出！")));
    EXPECT_EQ(w.window->result(), kExitConfigurationRefused);
}

// Between two placements the grid asks for a product instead of showing the empty fixture's FAIL
// (the frames stay FAIL for everything else); with the product back, its verdict shows again.
TEST(EmptyFixtureWindowTest, GridAsksForAProductBetweenPlacements) {
    // The panel is present and absent for 300 ms each, with an empty level of 3000. The run
    // therefore alternates between an empty fixture judged FAIL and a product judged PASS.
    SimulatedWindow w(FastScenario(
        {{"panel",
          {{"baseline", 30000}, {"noise", 80}, {"emptyLevel", 3000}, {"placement", {{"presentMs", 300}, {"absentMs", 300}}}}}}));
    ShowConnected(w);
    grid::CColorGrid& grid = w.window->GetStation()->Grid();
    CColorGridWidget& widget = *w.window->GridWidget();
    // shows repaints the widget at once and counts the pixels of exactly one colour in its
    // picture; more than 500 counts as shown.
    const auto shows = [&](QRgb colour) {
        widget.repaint();
        const QImage& picture = widget.Picture();
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == colour;
        return n > 500;
    };
    // Both FixtureEmpty and the verdict are read while the grid's lock is held.
    EXPECT_TRUE(WaitFor([&] {
        const auto guard = grid.Lock();
        return grid.FixtureEmpty() && grid.GetVerdict() == "FAIL";
    }));
    // While the fixture is empty, the place-prompt colour must be drawn instead of FAIL; later the
    // PASS colour VerdictColour(0) must be drawn for a product.
    EXPECT_TRUE(WaitFor([&] { return shows(GridOverlayLayers::kPlacePromptColour); })) << "the prompt";
    EXPECT_TRUE(WaitFor([&] { return shows(GridOverlayLayers::VerdictColour(0)); })) << "PASS of a product";
    EXPECT_TRUE(WaitFor([&] {
        const auto guard = grid.Lock();
        return !grid.FixtureEmpty() && grid.GetVerdict() == "PASS";
    }));
}

// A station thread runs out of memory (its guard, as the acquisition's pass would reach it): the
// station stops with its output off, the operator reads why, and the window closes.
TEST_F(ConnectedWindowTest, ResourceExhaustionStopsTheStationTellsTheOperatorAndCloses) {
    // The guard runs on its own thread, joined at once, with a body that throws bad_alloc under
    // the name acquisition.
    std::thread([&] {
        w.window->GetStation()->Exhaustion().Run("acquisition", [] { throw std::bad_alloc(); });
    }).join();
    // The window must close itself and show one error message that starts with the resource text
    // and ends with the English reason. The acquisition thread must be stopped, the simulated
    // buzzer off, and the result the resources-exhausted exit code.
    ASSERT_TRUE(WaitFor([&] { return !w.window->isVisible(); }));
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].icon, OperatorMessage::Icon::Error);
    EXPECT_TRUE(w.messages.shown[0].text.startsWith(QString::fromUtf8("系统资源不足")));
    EXPECT_TRUE(w.messages.shown[0].text.endsWith(QStringLiteral("out of memory (acquisition): the station stops")))
        << qPrintable(w.messages.shown[0].text);
    EXPECT_FALSE(w.window->GetStation()->Acquisition().HasThread());
    EXPECT_FALSE(w.window->Devices()->Simulated()->Bridge().buzzerOn());
    EXPECT_EQ(w.window->result(), kExitResourcesExhausted);
}

// Whether the buzzer sounds is in the status bar: a panel failing steadily switches the result
// output on (the simulated bridge's factory setting: enabled, not inverted), and turning the
// buzzer off in the menu switches it off with the next frame.
TEST(BuzzerPaneTest, ShowsWhetherTheResultOutputSounds) {
    // A single low defect makes every frame fail, so the result output is switched on once frames
    // are judged.
    SimulatedWindow w(FastScenario(
        {{"panel",
          {{"baseline", 30000},
           {"noise", 80},
           {"defects", {{{"x", 5}, {"y", 7}, {"kind", "low"}, {"value", 12000}}}}}}}));
    CStatusBarEx& bar = *w.window->StatusBar();
    // Before the window is shown and connected, pane 3 reads buzzer off. Once failing frames
    // arrive, it must read sounding, on orange (255, 96, 0).
    EXPECT_EQ(bar.PaneText(3), QString::fromUtf8("蜂鸣器：关"));
    ShowConnected(w);
    ASSERT_TRUE(WaitFor([&] { return bar.PaneText(3) == QString::fromUtf8("蜂鸣器：响"); }));
    EXPECT_EQ(bar.grab().toImage().pixelColor(bar.PaneRect(3).left() + 2, 2), QColor(255, 96, 0));

    // The enable entry clears bit 0x01, so pane 3 must go back to off, on grey.
    ActionOf(*w.window, 32901)->trigger();  // "蜂鸣器" → "使能" off
    EXPECT_TRUE(WaitFor([&] { return bar.PaneText(3) == QString::fromUtf8("蜂鸣器：关"); }));
    EXPECT_EQ(bar.grab().toImage().pixelColor(bar.PaneRect(3).left() + 2, 2), QColor(128, 128, 128));
}

struct LayoutCase {
    int width;
    int height;
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, GridAboveAThirtyPixelStatusBar) {
    // The layout is checked on a window with no scenario file.
    SimulatedWindow w(nlohmann::json{}, false);
    w.window->show();
    w.window->resize(GetParam().width, GetParam().height);
    QApplication::processEvents();
    const QWidget* client = w.window->ClientArea();
    const int cx = client->width();
    const int cy = client->height();
    // The grid takes the client width less 2 and the height less the 30 px bar, clamped at 0. For
    // example, a client 20 high gives a grid 0 high and a bar starting at y -10.
    EXPECT_EQ(w.window->GridWidget()->geometry(), QRect(0, 0, cx - 2, std::max(cy - 30, 0)));
    EXPECT_EQ(w.window->StatusBar()->geometry(), QRect(0, cy - 30, cx, 30));
}

// Rows are named by size, such as 800x600.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         testing::Values(LayoutCase{800, 600}, LayoutCase{1600, 900}, LayoutCase{300, 40}),
                         [](const testing::TestParamInfo<LayoutCase>& row) {
                             return std::to_string(row.param.width) + "x" + std::to_string(row.param.height);
                         });

TEST_F(ConnectedWindowTest, UpdateCheckAsksTheConfiguredServerAndAcquisitionGoesOn) {
    test::LocalHttpServer server;
    server.Answer("/software/zentrix2_version_info.ini", {200, "[VERSION]\r\nver=1.3.0.27\r\n", -1});
    // The update server is written into the window's settings file, as the local server's host and
    // port, before the command is triggered.
    QSettings(w.window->Devices()->StoreFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("Software/Zentrx2/Update/Server"), QString::fromStdString(server.HostAndPort()));

    ActionOf(*w.window, 32808)->trigger();  // returns when the check has ended

    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, QString::fromUtf8("当前为最新版本，无需升级！"));
    EXPECT_EQ(w.messages.shown[0].icon, OperatorMessage::Icon::Information);
    // Acquisition must still advance by more than two frames after the check.
    const auto frames = w.window->GetStation()->Step().Frames();
    EXPECT_TRUE(WaitFor([&] { return w.window->GetStation()->Step().Frames() > frames + 2; }));
}

// Two triggers must make two separate non-modal About windows. Closing one with its button named
// "1" removes only that one.
TEST_F(ConnectedWindowTest, EachAboutOpensAnotherWindowWithTheVersions) {
    ActionOf(*w.window, 32794)->trigger();
    ActionOf(*w.window, 32794)->trigger();
    const auto abouts = w.window->findChildren<CAboutDlg*>();
    ASSERT_EQ(abouts.size(), 2);
    // The expected firmware text is built from the connected device's version byte and build.
    const auto device = w.window->GetStation()->Transport().Device();
    for (CAboutDlg* about : abouts) {
        EXPECT_TRUE(about->isVisible());
        EXPECT_FALSE(about->isModal());
        EXPECT_EQ(about->windowTitle(), QString::fromUtf8("关于"));
        EXPECT_EQ(about->FirmwareVersion()->text().toStdString(),
                  FirmwareVersionText(device->VersionByte(), device->Build()));
        EXPECT_EQ(about->ProgramVersionField()->text(), QStringLiteral("1.3.0.27"));
        // The history table has 38 rows; its last row, index 37, holds the change text in column
        // 3.
        ASSERT_EQ(about->History()->rowCount(), 38);
        EXPECT_EQ(about->History()->item(37, 3)->text(), QStringLiteral("Changed file format to .csv"));
        EXPECT_FALSE(about->findChild<QLabel*>(QStringLiteral("1023"))->pixmap().isNull());  // the icon
    }
    abouts[0]->findChild<QAbstractButton*>(QStringLiteral("1"))->click();  // "已阅"
    EXPECT_TRUE(WaitFor([&] { return w.window->findChildren<CAboutDlg*>().size() == 1; }));
    EXPECT_TRUE(abouts[1]->isVisible());
}

// Catches what the desktop would be asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // The object registers itself as the desktop handler for file and https URLs, so opening a
    // tutorial records the URL instead of launching anything. The destructor unregisters both
    // schemes.
    OpenedUrls() {
        for (const char* scheme : {"file", "https"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~OpenedUrls() override {
        for (const char* scheme : {"file", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    std::vector<QUrl> urls;
  public slots:
    // This must be a slot named open, because setUrlHandler invokes the handler by that method
    // name.
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(ConnectedWindowTest, EachTutorialOpensItsOwnConfiguredLocation) {
    // Only the connection tutorial, 32846, gets a configured web location. The other four must
    // open local files with the names in Tutorials().
    QSettings(w.window->Devices()->StoreFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("Software/Zentrx2/Help/Connection"),
                  QStringLiteral("https://line.example/c.mp4"));
    OpenedUrls opened;
    const int commands[] = {32845, 32846, 32847, 32848, 32858};
    for (int command : commands) ActionOf(*w.window, command)->trigger();
    ASSERT_EQ(opened.urls.size(), 5u);
    for (std::size_t i = 0; i < opened.urls.size(); ++i) {
        if (commands[i] == 32846) {
            EXPECT_EQ(opened.urls[i], QUrl(QStringLiteral("https://line.example/c.mp4")));
            continue;
        }
        EXPECT_TRUE(opened.urls[i].isLocalFile()) << commands[i];
        // Tutorials() is indexed by the same position as commands, so the two must keep one order.
        EXPECT_EQ(opened.urls[i].fileName(), QString::fromUtf8(Tutorials()[i].fileName)) << commands[i];
    }
    EXPECT_TRUE(w.messages.shown.empty());
}

TEST(MainWindowAboutTest, NothingOpensWithoutAController) {
    // Without show there is no station, and the About command must open no window.
    SimulatedWindow w(FastScenario());  // not shown: no station, no controller
    ActionOf(*w.window, 32794)->trigger();
    EXPECT_TRUE(w.window->findChildren<CAboutDlg*>().isEmpty());
}

TEST(MainWindowAboutTest, WindowMenuEntryShowsTheBareWindow) {
    SimulatedWindow w(FastScenario());
    // Entry 16 opens a modal About that blocks trigger. A zero-delay timer fires while it is open,
    // checks that the window is bare and closes it with its button.
    QTimer::singleShot(0, [&] {
        auto* about = w.window->findChild<CAboutDlg*>();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isModal());
        EXPECT_TRUE(about->FirmwareVersion()->text().isEmpty());
        EXPECT_TRUE(about->ProgramVersionField()->text().isEmpty());
        EXPECT_EQ(about->History()->rowCount(), 0);
        about->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
    });
    ActionOf(*w.window, 16)->trigger();  // returns when "已阅" closed it
    EXPECT_TRUE(w.window->findChildren<CAboutDlg*>().isEmpty());
}

TEST_F(ConnectedWindowTest, CaptureReplacesTheChosenFileAfterYes) {
    // A file already exists at the chosen path, so the first capture meets the replace question.
    const QString path = w.folder.filePath(QStringLiteral("Frame1.csv"));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier file\r\n");
    }
    {
        testing_support::FileDialogAnswer answer(path);
        ActionOf(*w.window, 32812)->trigger();  // "Frame1.csv already exists. …": Yes
        ActionOf(*w.window, 32812)->trigger();  // and again over the first capture
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Each capture replaces the file, so one capture's content remains: 32 lines ending in CR LF
    // give 33 pieces when split on LF, the last one empty.
    EXPECT_EQ(lines.size(), 32 + 1);  // one capture of 32 X lines, CR LF ends
    // 51 commas means 52 values on each X line.
    EXPECT_EQ(lines[0].count(','), 51);
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_TRUE(lines.back().isEmpty());
    // Each capture shows one message; the second must be the success text.
    ASSERT_EQ(w.messages.shown.size(), 2u);
    EXPECT_EQ(w.messages.shown[1].text, QString::fromUtf8("保存成功！"));
}

TEST_F(ConnectedWindowTest, CancelledCaptureWritesNothingAndSaysNothing) {
    // An empty path makes FileDialogAnswer reject the file dialog.
    testing_support::FileDialogAnswer cancel{QString()};
    ActionOf(*w.window, 32812)->trigger();
    EXPECT_TRUE(w.messages.shown.empty());
}

TEST_F(ConnectedWindowTest, CaptureIntoAnUnwritablePlaceIsReportedAsAFailure) {
    // The folder missing is never created, so the save fails and the message must begin with the
    // failure text.
    const QString path = w.folder.filePath(QStringLiteral("missing/frame.csv"));
    testing_support::FileDialogAnswer answer(path);
    ActionOf(*w.window, 32812)->trigger();
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_TRUE(w.messages.shown[0].text.startsWith(QString::fromUtf8("保存失败！")));
}

// close must have stopped acquisition by the time it returns: the thread is gone at once, and the
// frame count stays unchanged through a 300 ms pause of the event loop.
TEST_F(ConnectedWindowTest, ClosingStopsEveryStationThread) {
    Station& station = *w.window->GetStation();
    w.window->close();
    EXPECT_FALSE(station.Acquisition().HasThread());
    const auto frames = station.Step().Frames();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(station.Step().Frames(), frames);
}

}  // namespace
}  // namespace zx

#include "MainWindowTest.moc"
