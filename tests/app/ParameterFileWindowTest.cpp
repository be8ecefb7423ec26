// The File menu's parameter file commands on a simulated station: the file dialogs, the
// messages in plain boxes, the file on disk, acquisition running again afterwards (also after a
// refused file), and --params loading its file once the controller is connected.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MainWindowSupport.h"
#include "acquisition/ParameterFileSave.h"
#include "acquisition/Station.h"
#include "app/window/CStatusBarEx.h"
#include "app/devices/SimulatedDevices.h"
#include "app/devices/StationDevices.h"
#include "app/window/StationMenus.h"
#include "device/controller/ObjectType.h"
#include "params/ParameterFile.h"
#include "sim/VirtualController.h"

namespace zx {
namespace {

using testing_support::FastScenario;
using testing_support::FileDialogAnswer;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;

constexpr int kOpen = 32856;
constexpr int kSave = 32857;

QAction* ActionOf(const QWidget& window, int id) {
    return window.findChild<QAction*>(QString::number(id));
}

std::string ReadText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

bool FramesGoOn(Station& station) {
    const auto frames = station.Step().Frames();
    return WaitFor([&] { return station.Step().Frames() > frames + 2; });
}

// A panel type for the simulated 32 × 52 panel: touch area X 2–21, Y 3–42, no keys.
std::string PanelTypeFile(const ProgramVersion& version = kProgramVersion) {
    ParameterSet set;
    set.panel = {2, 3, 20, 40, 96, 1, 33000, 27000};
    set.key = {0, 0, 0, 0, 96, 0, 33000, 27000};
    set.adjacentPercent.resize(boost::extents[43][22]);
    return ParameterFileText(set, version);
}

class ParameterFileWindowTest : public testing::Test {
protected:
    void SetUp() override {
        w.window->show();
        ASSERT_TRUE(WaitFor([&] {
            return w.window->StatusBar()->PaneText(0) == QString::fromUtf8("设备已连接") &&
                   w.window->GetStation()->Step().Frames() > 2;
        }));
    }
    Station& station() { return *w.window->GetStation(); }
    QString Path(const char* name) const { return w.folder.filePath(QString::fromUtf8(name)); }
    void ExpectOnlyMessage(const char* text) {
        ASSERT_EQ(w.messages.shown.size(), 1u);
        EXPECT_EQ(w.messages.shown[0].text, QString::fromUtf8(text));
        EXPECT_EQ(w.messages.shown[0].icon, OperatorMessage::Icon::None);
    }

    SimulatedWindow w{FastScenario()};
};

TEST(ParameterFileMenuTest, FileMenuCarriesBothCommandsAndGreysWithTheOthers) {
    SimulatedWindow w(FastScenario());
    ASSERT_NE(ActionOf(*w.window, kOpen), nullptr);
    EXPECT_EQ(ActionOf(*w.window, kOpen)->text(), QString::fromUtf8("打开文件(O&pen)"));
    EXPECT_EQ(ActionOf(*w.window, kSave)->text(), QString::fromUtf8("保存文件(S&ave)"));
    EXPECT_EQ(w.window->Menus().DeviceMenus().front(), w.window->Menus().File());
    EXPECT_EQ(w.window->Menus().Bar()->actions().front(), w.window->Menus().File()->menuAction());
}

TEST_F(ParameterFileWindowTest, SaveWritesTheStationsSetAndSaysSo) {
    const QString path = Path("panel");  // the dialog adds ".xml"
    {
        FileDialogAnswer answer(path);
        ActionOf(*w.window, kSave)->trigger();
    }
    ExpectOnlyMessage("文件参数保存成功！");
    EXPECT_EQ(ReadText(path + ".xml"), ParameterFileText(ParameterFileSave(station()).Current()));
    EXPECT_TRUE(FramesGoOn(station()));
}

// The display style chosen in the grid's menu is the panel type's and goes into the file.
TEST_F(ParameterFileWindowTest, SavedFileKeepsTheChosenDisplayStyle) {
    ActionOf(*w.window, 32792)->trigger();  // "文本"
    const QString path = Path("text-style.xml");
    {
        FileDialogAnswer answer(path);
        ActionOf(*w.window, kSave)->trigger();
    }
    const ParameterFileRead read = ReadParameterFile(path.toStdString());
    ASSERT_EQ(read.status, ParameterFileRead::Status::Ok) << read.problem;
    EXPECT_EQ(read.contents.set.configuration.UICOLORMODE(), 2);
}

TEST_F(ParameterFileWindowTest, SaveOverAnExistingFileReplacesItAfterTheQuestion) {
    const QString path = Path("panel.xml");
    WriteText(path, std::string(100000, 'o'));
    {
        FileDialogAnswer answer(path);
        ActionOf(*w.window, kSave)->trigger();
    }
    ExpectOnlyMessage("文件参数保存成功！");
    EXPECT_TRUE(ReadText(path).starts_with("<?xml"));
    EXPECT_EQ(ReadText(path).size(), ParameterFileText(ParameterFileSave(station()).Current()).size());
}

TEST_F(ParameterFileWindowTest, OpenLoadsTheFileAndAcquisitionRunsOn) {
    const QString path = Path("panel.xml");
    WriteText(path, PanelTypeFile());
    {
        FileDialogAnswer answer(path);
        ActionOf(*w.window, kOpen)->trigger();
    }
    ExpectOnlyMessage("文件参数载入成功！");
    EXPECT_EQ(station().Grid().YCount(), 43);
    EXPECT_EQ(station().Grid().XCount(), 22);
    EXPECT_EQ(station().Areas().Get().touch.XORIGN, 2);
    EXPECT_TRUE(FramesGoOn(station()));
}

// The station is not left stopped after a refused file: it keeps testing with what it had.
TEST_F(ParameterFileWindowTest, RefusedFileIsToldAndAcquisitionRunsOn) {
    const QString path = Path("newer.xml");
    WriteText(path, PanelTypeFile({1, 3, 0, 28}));
    {
        FileDialogAnswer answer(path);
        ActionOf(*w.window, kOpen)->trigger();
    }
    ExpectOnlyMessage("文件版本不正确,载入失败！");
    EXPECT_EQ(station().Grid().YCount(), 52);
    EXPECT_TRUE(FramesGoOn(station()));
}

TEST_F(ParameterFileWindowTest, CancelledDialogsSayNothingAndAcquisitionRunsOn) {
    for (int command : {kOpen, kSave}) {
        FileDialogAnswer cancel{QString()};
        ActionOf(*w.window, command)->trigger();
    }
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_TRUE(FramesGoOn(station()));
}

// The controller is pulled and put back while the file dialog is open, and the dialog stays open
// past the time the replug countdown would have ended. The controller is connected again behind
// the dialog, but no frame is taken under it; the file chosen then loads whole, on the station
// and on the controller, and frames run on after it.
TEST(ParameterFileReplugTest, ReplugUnderTheOpenDialogTakesNoFramesAndTheFileThenLoads) {
    constexpr int kUnplugMs = 4000;
    constexpr int kReplugMs = 6000;
    // The countdown started by the unplug would have ended by then.
    constexpr int kChooseMs = kUnplugMs + 15000 + 1500;
    SimulatedWindow w(FastScenario({{"hotplug",
                                     {{{"atMs", kUnplugMs}, {"device", "controller"}, {"plugged", false}},
                                      {{"atMs", kReplugMs}, {"device", "controller"}, {"plugged", true}}}}}));
    QElapsedTimer sinceShown;  // the scenario's times count from the window's first showing
    sinceShown.start();
    w.window->show();
    const auto paneZero = [&] { return w.window->StatusBar()->PaneText(0); };
    ASSERT_TRUE(WaitFor([&] {
        return paneZero() == QString::fromUtf8("设备已连接") && w.window->GetStation()->Step().Frames() > 2;
    }));
    Station& station = *w.window->GetStation();
    const QString path = w.folder.filePath(QStringLiteral("panel.xml"));
    WriteText(path, PanelTypeFile());

    bool openedConnected = false, sawDisconnected = false, sawReconnected = false, acquired = false;
    std::optional<std::uint64_t> framesAtOpen;
    std::uint64_t framesAtChoice = 0;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (!framesAtOpen) {
            framesAtOpen = station.Step().Frames();
            openedConnected = paneZero() == QString::fromUtf8("设备已连接") && sinceShown.elapsed() < kUnplugMs;
        }
        sawDisconnected = sawDisconnected || paneZero() == QString::fromUtf8("设备未连接");
        sawReconnected = sawReconnected || (sawDisconnected && paneZero() == QString::fromUtf8("设备已连接"));
        acquired = acquired || station.Acquisition().Running();
        if (sinceShown.elapsed() < kChooseMs) return;
        framesAtChoice = station.Step().Frames();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        operatorHand.stop();
    });
    operatorHand.start(20);
    ActionOf(*w.window, kOpen)->trigger();  // returns once the file is loaded
    ASSERT_TRUE(openedConnected) << "the dialog opened too late for the unplug";
    EXPECT_TRUE(sawDisconnected);
    EXPECT_TRUE(sawReconnected) << "the returning controller was not connected behind the dialog";
    EXPECT_FALSE(acquired) << "frames were taken under the dialog";
    EXPECT_EQ(framesAtChoice, *framesAtOpen);

    ASSERT_EQ(w.messages.shown.size(), 1u) << qPrintable(w.messages.shown.back().text);
    EXPECT_EQ(w.messages.shown[0].text, QString::fromUtf8("文件参数载入成功！"));
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(station.Grid().YCount(), 43);
    EXPECT_EQ(station.Grid().XCount(), 22);
    EXPECT_EQ(station.Areas().Get().touch.XORIGN, 2);
    EXPECT_TRUE(FramesGoOn(station));
    station.SuspendAcquisition();  // the controller's registers hold still
    sim::VirtualController& controller = w.window->Devices()->Simulated()->Controller();
    std::vector<std::uint8_t> touch(5);
    controller.registers().read(controller.registers().address(object::T9), touch);
    EXPECT_EQ(std::vector<std::uint8_t>(touch.begin() + 1, touch.end()), (std::vector<std::uint8_t>{2, 3, 20, 40}));
}

// An autostarted station must not wait on a box: the success goes to the status bar (with the
// file's name, until the operator opens another file); a refused file still says so in a box.
TEST(StartupParametersTest, ParamsOptionLoadsTheFileAfterTheConnection) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("panel.xml"));
    WriteText(path, PanelTypeFile());
    SimulatedWindow w(FastScenario(), true, path);
    w.window->show();
    const auto paneTwo = [&] { return w.window->StatusBar()->PaneText(2); };
    ASSERT_TRUE(WaitFor([&] { return paneTwo().startsWith(QString::fromUtf8("文件参数载入成功！")); }))
        << qPrintable(paneTwo());
    EXPECT_TRUE(paneTwo().contains(QStringLiteral("panel.xml"))) << qPrintable(paneTwo());
    Station& station = *w.window->GetStation();
    EXPECT_EQ(station.Grid().YCount(), 43);
    EXPECT_TRUE(FramesGoOn(station));
    EXPECT_TRUE(w.messages.shown.empty()) << qPrintable(w.messages.shown.front().text);

    FileDialogAnswer cancel{QString()};
    ActionOf(*w.window, kOpen)->trigger();
    EXPECT_EQ(paneTwo(), QString::fromUtf8("通用触摸屏测试系统 [模拟]"));
}

TEST(StartupParametersTest, ARefusedParamsFileIsStillShownInABox) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("panel.xml"));
    WriteText(path, "not a parameter file");
    SimulatedWindow w(FastScenario(), true, path);
    w.window->show();
    ASSERT_TRUE(WaitFor([&] { return !w.messages.shown.empty(); }));
    EXPECT_TRUE(w.messages.shown[0].text.contains(QString::fromUtf8("载入失败"))) << qPrintable(w.messages.shown[0].text);
    EXPECT_EQ(w.window->StatusBar()->PaneText(2), QString::fromUtf8("通用触摸屏测试系统 [模拟]"));
    EXPECT_TRUE(FramesGoOn(*w.window->GetStation()));
}

}  // namespace
}  // namespace zx
