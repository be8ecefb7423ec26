// The areas, marks and difference mode of the grid on a simulated station, driven as the operator
// does it: the grid's context menu, the mouse on the grid, the area dialog (its values given by
// the test), and what reaches the grid, the station's records, the settings store and the virtual
// controller. Acquisition runs again after every one of them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "DialogSupport.h"
#include "MainWindowSupport.h"
#include "acquisition/Station.h"
#include "app/gridview/CColorGridWidget.h"
#include "app/devices/SimulatedDevices.h"
#include "app/devices/StationDevices.h"
#include "app/window/StationMenus.h"
#include "app/adjacent/CAdjacentDlg.h"
#include "app/areas/AreaCommands.h"
#include "app/marks/NodeMarks.h"
#include "device/controller/ObjectType.h"
#include "params/PanelTypeStore.h"
#include "sim/VirtualController.h"

namespace zx {
namespace {

using testing_support::Control;
using testing_support::FastScenario;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;
using testing_support::WithDialog;

// A connected window whose area dialog answers with `answer` (none: cancelled) and records
// what it was offered.
class GridAreasTest : public testing::Test {
  protected:
    void SetUp() override { Connect(); }

    void Connect() {
        w.window->show();
        ASSERT_TRUE(WaitFor([&] { return Station_() && Station_()->Step().Frames() > 2; }));
        w.window->Areas()->SetDialogRunner([this](const GroupSetting::Values& values) {
            offered.push_back(values);
            return answer;
        });
    }

    Station* Station_() const { return w.window->GetStation(); }
    Station& St() const { return *w.window->GetStation(); }
    grid::CColorGrid& Grid() const { return St().Grid(); }
    CColorGridWidget& Widget() const { return *w.window->GridWidget(); }
    void Trigger(int id) { w.window->findChild<QAction*>(QString::number(id))->trigger(); }

    QPoint At(int y, int x) const {
        const grid::GridRect c = Grid().GetNode(y, x).cell;
        return {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    }
    void Drag(int y1, int x1, int y2, int x2) {
        QTest::mousePress(&Widget(), Qt::LeftButton, {}, At(y1, x1));
        QMouseEvent move(QEvent::MouseMove, At(y2, x2), Widget().mapToGlobal(At(y2, x2)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&Widget(), &move);
        QTest::mouseRelease(&Widget(), Qt::LeftButton, {}, At(y2, x2));
    }
    void DoubleClick(int y, int x, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent click(QEvent::MouseButtonDblClick, At(y, x), Widget().mapToGlobal(At(y, x)),
                          Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&Widget(), &click);
        QTest::mouseRelease(&Widget(), Qt::LeftButton, modifiers, At(y, x));
    }
    void CtrlDoubleClick(int y, int x) { DoubleClick(y, x, Qt::ControlModifier); }
    // The kind of a node, without the results of the last frame.
    std::uint32_t Kind(int y, int x) const { return Grid().GetStatus(y, x) & 0x7; }
    // The posted grid message has been handled and acquisition runs again.
    void Settle() {
        QApplication::processEvents();
        ASSERT_TRUE(WaitFor([&] { return St().Acquisition().HasThread(); }, 5000));
    }
    // Acquisition stopped, so that the controller's registers hold still.
    sim::VirtualController& StoppedController() {
        St().SuspendAcquisition();
        return w.window->Devices()->Simulated()->Controller();
    }
    static std::vector<std::uint8_t> Read(sim::VirtualController& c, std::uint16_t address, std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        c.registers().read(address, bytes);
        return bytes;
    }
    // The touch or key area: its first seven configuration bytes (of the control byte only its
    // enable bit) and its limit entry.
    static std::vector<std::uint8_t> AreaBytes(sim::VirtualController& c, std::uint8_t type) {
        std::vector<std::uint8_t> bytes = Read(c, c.registers().address(type), 7);
        bytes[0] &= 0x01;
        const std::vector<std::uint8_t> limits = Read(c, c.registers().signalLimitAddress(type), 4);
        bytes.insert(bytes.end(), limits.begin(), limits.end());
        return bytes;
    }
    static std::vector<std::uint8_t> Expected(const AreaSetting& a) {
        return {a.ENABLE,
                static_cast<std::uint8_t>(a.XORIGN),
                static_cast<std::uint8_t>(a.YORIGN),
                static_cast<std::uint8_t>(a.XSIZE),
                static_cast<std::uint8_t>(a.YSIZE),
                0,
                a.GAIN,
                static_cast<std::uint8_t>(a.THRESUPPER & 0xFF),
                static_cast<std::uint8_t>(a.THRESUPPER >> 8),
                static_cast<std::uint8_t>(a.THRESLOWER & 0xFF),
                static_cast<std::uint8_t>(a.THRESLOWER >> 8)};
    }
    // Draws the touch area X 3–22, Y 2–41 and accepts 19500 … 33500, gain 90.
    void DrawTouchArea() {
        answer = GroupSetting::Values{0, {}, 33500, 19500, 90};
        Trigger(32780);
        EXPECT_FALSE(St().Acquisition().HasThread());  // resting while the operator draws
        Drag(2, 3, 41, 22);
        Settle();
    }

    SimulatedWindow w{FastScenario()};
    std::optional<GroupSetting::Values> answer;
    std::vector<GroupSetting::Values> offered;
};

TEST_F(GridAreasTest, DrawnTouchAreaReachesGridRecordsAndController) {
    const int backups = w.window->Devices()->Simulated()->Controller().backups();
    DrawTouchArea();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].areaKind, 0);
    EXPECT_TRUE(offered[0].information.startsWith(QString::fromUtf8("最大值=")));

    const AreaSetting touch{3, 2, 20, 40, 90, 1, 33500, 19500};
    EXPECT_EQ(St().Areas().Get().touch, touch);
    EXPECT_EQ(Grid().GetPanelLower(), 19500);
    EXPECT_EQ(Grid().GetPanelUpper(), 33500);
    const std::optional<grid::GridGroup> group = Grid().GetGroup(0);
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->enabled);
    EXPECT_EQ(std::tie(group->upper, group->lower), std::make_tuple(33500, 19500));

    sim::VirtualController& controller = StoppedController();
    EXPECT_EQ(AreaBytes(controller, object::T9), Expected(touch));
    EXPECT_EQ(controller.backups(), backups + 1);
}

// The grid follows an accepted area at once, as the next connection would shape it, and every
// node keeps its sample limits: cut with a smaller area, taken from the nearest node where a
// larger one grows the grid. Areas are drawn on the whole matrix, so a larger one can be drawn.
TEST_F(GridAreasTest, AcceptedAreaShapesTheGridAtOnceAndKeepsEveryNodesLimits) {
    St().SuspendAcquisition();
    SampleLimitSet& limits = St().Parameters().sampleLimits;
    limits.upper.resize(boost::extents[52][32]);
    limits.lower.resize(boost::extents[52][32]);
    std::fill_n(limits.upper.data(), limits.upper.num_elements(), 33000);
    std::fill_n(limits.lower.data(), limits.lower.num_elements(), 27000);
    limits.upper[30][20] = 31234;
    limits.upper[41][22] = 32100;
    St().Startup().DeriveGrid();
    ASSERT_TRUE(St().RestartAcquisition().empty());

    answer = GroupSetting::Values{0, {}, 33500, 19500, 90};
    Trigger(32780);
    Drag(41, 22, 2, 3);  // from the far corner
    Settle();
    St().SuspendAcquisition();
    EXPECT_EQ(std::make_pair(Grid().YCount(), Grid().XCount()), std::make_pair(42, 23));
    const std::optional<grid::GridGroup> group = Grid().GetGroup(0);
    ASSERT_TRUE(group);
    EXPECT_EQ(std::make_tuple(group->xFirst, group->yFirst, group->xLast, group->yLast),
              std::make_tuple(3, 2, 22, 41));
    EXPECT_EQ(Grid().GetSampleUpper()[30][20], 31234);
    EXPECT_EQ(limits.upper.shape()[0], 42u);
    EXPECT_EQ(limits.upper.shape()[1], 23u);
    ASSERT_TRUE(St().RestartAcquisition().empty());

    // The whole matrix again: drawn to its last node, which the shaped grid no longer shows.
    Trigger(32780);
    EXPECT_EQ(Grid().XCount(), 32);
    Drag(0, 0, 51, 31);
    Settle();
    St().SuspendAcquisition();
    EXPECT_EQ(std::make_pair(Grid().YCount(), Grid().XCount()), std::make_pair(52, 32));
    EXPECT_EQ(Grid().GroupCount(), 0);
    EXPECT_EQ(Grid().GetSampleUpper()[30][20], 31234);
    EXPECT_EQ(Grid().GetSampleUpper()[51][31], 32100);
    EXPECT_EQ(Grid().GetSampleLower()[51][31], 27000);
}

TEST_F(GridAreasTest, KeyAreaReshapesTheGridAndMasksItsNodes) {
    DrawTouchArea();
    answer = GroupSetting::Values{1, {}, 31000, 20000, 70};
    Trigger(32781);
    Drag(3, 24, 10, 27);
    Settle();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1].areaKind, 1);
    // The simulator's key area is disabled with thresholds 0: the dialog offers the defaults.
    EXPECT_EQ(std::tie(offered[1].upper, offered[1].lower), std::make_tuple(28000, 19000));

    const AreaSetting key{24, 3, 4, 8, 70, 1, 31000, 20000};
    EXPECT_EQ(St().Areas().Get().key, key);
    EXPECT_EQ(Grid().YCount(), 42);
    EXPECT_EQ(Grid().XCount(), 28);
    EXPECT_EQ(Grid().GetKeyLower(), 20000);
    EXPECT_EQ(Kind(5, 25), grid::NS_MASK);
    EXPECT_EQ(Kind(5, 20), grid::NS_TOUCH);
    EXPECT_EQ(AreaBytes(StoppedController(), object::T15), Expected(key));
}

TEST_F(GridAreasTest, RefusedOrCancelledAreaChangesNothingAndAcquisitionGoesOn) {
    const AreaPair before = St().Areas().Get();
    const int backups = w.window->Devices()->Simulated()->Controller().backups();

    answer = GroupSetting::Values{0, {}, 33500, 19500, 90};
    Trigger(32780);
    Drag(2, 0, 41, 1);  // two X lines
    Settle();
    ASSERT_FALSE(w.messages.shown.empty());
    EXPECT_EQ(w.messages.shown.back().text, QString::fromUtf8("屏体行值不能小于3"));
    // No leftover area: a disabled area 0 would switch the adjacent test off and move the
    // screen figures and the placement value to its rectangle.
    EXPECT_EQ(Grid().GroupCount(), 0);

    answer.reset();
    Trigger(32780);
    Drag(2, 3, 41, 22);
    Settle();
    EXPECT_EQ(Grid().GroupCount(), 0);

    Trigger(32780);  // a drag that ends off the nodes
    QTest::mousePress(&Widget(), Qt::LeftButton, {}, At(2, 3));
    QTest::mouseRelease(&Widget(), Qt::LeftButton, {}, QPoint(2, 2));
    Settle();
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(Grid().GroupCount(), 0);
    EXPECT_EQ(St().Areas().Get().touch, before.touch);
    EXPECT_EQ(St().Areas().Get().key, before.key);
    EXPECT_EQ(w.window->Devices()->Simulated()->Controller().backups(), backups);

    // With a touch area drawn, a cancelled redraw keeps it as it was, in force.
    DrawTouchArea();
    const AreaSetting drawn = St().Areas().Get().touch;
    answer.reset();
    Trigger(32780);
    Drag(5, 5, 20, 20);
    Settle();
    ASSERT_EQ(Grid().GroupCount(), 1);
    const grid::GridGroup group = *Grid().GetGroup(0);
    EXPECT_TRUE(group.enabled);
    EXPECT_EQ(std::tie(group.xFirst, group.yFirst, group.xLast, group.yLast),
              std::make_tuple(drawn.XORIGN, drawn.YORIGN, drawn.XORIGN + drawn.XSIZE - 1,
                              drawn.YORIGN + drawn.YSIZE - 1));
    EXPECT_EQ(St().Areas().Get().touch, drawn);
}

TEST_F(GridAreasTest, KeyAreaBeforeATouchAreaIsRefused) {
    Trigger(32781);
    ASSERT_FALSE(w.messages.shown.empty());
    EXPECT_EQ(w.messages.shown.back().text, QString::fromUtf8("请您先设置触摸屏区域！"));
    EXPECT_TRUE(St().Acquisition().HasThread());
    EXPECT_EQ(Grid().GroupCount(), 0);
}

TEST_F(GridAreasTest, DoubleClickInThresholdModeEditsTheNodesArea) {
    answer = GroupSetting::Values{-1, {}, 30000, 18000, 80};
    DoubleClick(5, 5);
    Settle();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back().areaKind, -1);  // no group: the whole screen
    EXPECT_TRUE(offered.back().information.contains(QString::fromUtf8(",均方差=")));
    EXPECT_EQ(St().Areas().Get().touch.THRESLOWER, 18000);
    EXPECT_EQ(Grid().GetPanelLower(), 18000);

    DrawTouchArea();
    answer = GroupSetting::Values{0, {}, 29500, 19000, 90};
    DoubleClick(10, 10);
    Settle();
    EXPECT_EQ(offered.back().areaKind, 0);
    EXPECT_EQ(St().Areas().Get().touch, (AreaSetting{3, 2, 20, 40, 90, 1, 29500, 19000}));
    EXPECT_EQ(Grid().GetPanelUpper(), 29500);

    const std::size_t asked = offered.size();
    DoubleClick(45, 30);  // in no group: nothing
    QApplication::processEvents();
    EXPECT_EQ(offered.size(), asked);
}

// A modal dialog runs its own event loop, where the release that ends the double-click arrives:
// acquisition must stay stopped until the dialog has closed and its writes are done (a frame
// request between the writes made them fail).
TEST_F(GridAreasTest, DoubleClickDialogRunsWithAcquisitionStopped) {
    DrawTouchArea();
    std::vector<bool> acquiring;
    w.window->Areas()->SetDialogRunner([&](const GroupSetting::Values&) {
        QApplication::processEvents();  // as the dialog's own event loop does
        acquiring.push_back(St().Acquisition().HasThread());
        return std::optional<GroupSetting::Values>(GroupSetting::Values{0, {}, 29500, 19000, 90});
    });
    DoubleClick(10, 10);
    Settle();
    ASSERT_EQ(acquiring.size(), 1u);
    EXPECT_FALSE(acquiring[0]);
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_EQ(St().Areas().Get().touch.THRESUPPER, 29500);
}

TEST_F(GridAreasTest, RestoreDefaultsGivesTheDefaultPanelEverywhere) {
    DrawTouchArea();
    Trigger(32792);  // text style
    CtrlDoubleClick(30, 10);
    Settle();
    Trigger(32863);  // difference mode
    Trigger(32783);
    Settle();

    EXPECT_EQ(Grid().YCount(), 52);
    EXPECT_EQ(Grid().XCount(), 32);
    EXPECT_EQ(Grid().GroupCount(), 0);
    EXPECT_EQ(Grid().GetDisplayStyle(), grid::STYLE_COLOUR);
    EXPECT_EQ(Grid().GetTestMode(), grid::TM_THRESHOLD);
    EXPECT_FALSE(St().Step().DifferenceMode());
    EXPECT_EQ(Grid().GetPanelLower(), 19000);
    EXPECT_EQ(Grid().GetPanelUpper(), 28000);
    EXPECT_EQ(Kind(30, 10), grid::NS_TOUCH);
    EXPECT_EQ(St().Areas().Get().touch, AreaCommands::DefaultTouchArea());
    EXPECT_EQ(St().Areas().Get().key, AreaCommands::DefaultKeyArea());

    ConfigurationByte configuration{0xFF};
    MarkSettings marks{};
    marks[0].Set(1, 1, 1, 1);
    PanelTypeStore(St().Store()).Load(configuration, marks);
    EXPECT_EQ(configuration.UICOLORMODE(), 0);
    for (const MarkSetting& mark : marks) EXPECT_FALSE(mark.ENABLE());

    sim::VirtualController& controller = StoppedController();
    EXPECT_EQ(AreaBytes(controller, object::T9), Expected(AreaCommands::DefaultTouchArea()));
}

TEST_F(GridAreasTest, MarksAreAddedDroppedLimitedAndSurviveARestart) {
    CtrlDoubleClick(4, 6);
    Settle();
    EXPECT_EQ(Kind(4, 6), grid::NS_MASK);
    const MarkSetting first = St().Parameters().marks[0];
    EXPECT_EQ(std::make_tuple(first.TYPE(), first.ENABLE(), first.X(), first.Y()),
              std::make_tuple(2, 1, 6, 4));

    CtrlDoubleClick(4, 6);  // again: the node is a panel node and the mark is gone
    Settle();
    EXPECT_EQ(Kind(4, 6), grid::NS_TOUCH);
    EXPECT_FALSE(St().Parameters().marks[0].ENABLE());

    for (int i = 0; i < 12; ++i) {
        CtrlDoubleClick(10 + i, 1);
        Settle();
    }
    EXPECT_TRUE(w.messages.shown.empty());
    CtrlDoubleClick(30, 2);  // the thirteenth
    Settle();
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, QString::fromUtf8(NodeMarks::kMarksUsedUp));
    EXPECT_EQ(Kind(30, 2), grid::NS_TOUCH);

    // A new station in the same folder: the twelve marks are back on the grid.
    const QString folder = w.window->startupOptions().simulationFolder;
    w.window.reset();
    StartupOptions options;
    options.simulate = true;
    options.scenarioFile = w.folder.filePath(QStringLiteral("scenario.json"));
    options.simulationFolder = folder;
    w.window = std::make_unique<CZentrix2Dlg>(options, w.messages);
    Connect();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Kind(10 + i, 1), grid::NS_MASK) << i;
    EXPECT_EQ(Kind(4, 6), grid::NS_TOUCH);
}

// In the adjacent test the mouse chooses what the percentage is for: a region drawn after
// "定义标记区域", or a double-clicked node; the dialog's percentage lands on exactly those nodes.
TEST_F(GridAreasTest, AdjacentPercentageForADrawnRegionAndADoubleClickedNode) {
    QAction* markRegion = w.window->findChild<QAction*>(QStringLiteral("32782"));
    emit w.window->Menus().GridContext()->aboutToShow();
    EXPECT_FALSE(markRegion->isEnabled());  // only in the adjacent test
    Trigger(32853);
    emit w.window->Menus().GridContext()->aboutToShow();
    ASSERT_TRUE(markRegion->isEnabled());

    const auto percent = [](const char* text) {
        return [text](CAdjacentDlg& dialog) {
            Control<QLineEdit>(dialog, 1098)->setText(QString::fromLatin1(text));
            Control<QPushButton>(dialog, 1)->click();
        };
    };
    const auto nodesWith = [this](std::int32_t hundredths) {
        std::vector<std::pair<int, int>> nodes;
        for (int y = 0; y < Grid().YCount(); ++y)
            for (int x = 0; x < Grid().XCount(); ++x)
                if (Grid().GetAdjacentPercent(y, x) == hundredths) nodes.emplace_back(y, x);
        return nodes;
    };
    markRegion->trigger();
    ASSERT_TRUE(WithDialog<CAdjacentDlg>(
        [&] {
            Drag(6, 5, 4, 3);  // drawn from the lower right
            QApplication::processEvents();
        },
        percent("7")));
    std::vector<std::pair<int, int>> region;
    for (int y = 4; y <= 6; ++y)
        for (int x = 3; x <= 5; ++x) region.emplace_back(y, x);
    EXPECT_EQ(nodesWith(700), region);

    ASSERT_TRUE(WithDialog<CAdjacentDlg>(
        [&] {
            DoubleClick(20, 10);
            QApplication::processEvents();
        },
        percent("9")));
    EXPECT_EQ(nodesWith(900), (std::vector<std::pair<int, int>>{{20, 10}}));
    EXPECT_EQ(nodesWith(700), region);
    EXPECT_TRUE(Grid().GetTestMode() & grid::TM_ADJACENT);
}

TEST(DifferenceModeWindowTest, FromTheStartEveryNodeShowsZeroAndNothingFails) {
    // Every node reads 1000 below the touch area's lower threshold: judged, the panel fails.
    SimulatedWindow w(FastScenario({{"panel", {{"baseline", 20000}, {"noise", 0}}},
                                    {"controller", {{"touch", {{"lower", 21000}, {"upper", 40000}}}}}}),
                      true);
    StartupOptions options = w.window->startupOptions();
    options.difference = true;
    w.window = std::make_unique<CZentrix2Dlg>(options, w.messages);
    w.window->show();
    ASSERT_TRUE(
        WaitFor([&] { return w.window->GetStation() && w.window->GetStation()->Step().Frames() > 3; }));
    Station& station = *w.window->GetStation();
    EXPECT_EQ(station.Grid().GetDisplayStyle(), grid::STYLE_TEXT);
    EXPECT_EQ(station.Grid().GetNode(7, 7).value, 0);  // equal to the reference
    EXPECT_EQ(station.Grid().GetVerdict(), "PASS");

    w.window->findChild<QAction*>(QStringLiteral("32863"))->trigger();
    EXPECT_EQ(station.Grid().GetDisplayStyle(), grid::STYLE_COLOUR);
    const std::uint64_t frames = station.Step().Frames();
    ASSERT_TRUE(WaitFor([&] { return station.Step().Frames() > frames + 2; }));
    EXPECT_EQ(station.Grid().GetVerdict(), "FAIL");
}

}  // namespace
}  // namespace zx
