// The single-node limits dialog and the placement trigger dialog on a simulated station: what
// they show, what OK stores (and where), refused texts, and the effect of a new StableFrameCnt
// on the buzzer output frame by frame.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "MainWindowSupport.h"
#include "acquisition/Station.h"
#include "app/gridview/CColorGridWidget.h"
#include "app/window/CStatusBarEx.h"
#include "app/devices/SimulatedDevices.h"
#include "app/devices/StationDevices.h"
#include "app/nodelimits/CCellParaSettingDlg.h"
#include "app/nodelimits/NodeLimitsCommand.h"
#include "app/placement/CPlaceTriggerDlg.h"
#include "params/StationSettingsKeys.h"

namespace zx {
namespace {

using testing_support::FastScenario;
using testing_support::FramesGoOn;
using testing_support::ShownAndConnected;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;

// Looks a child up by object name and type. It yields nullptr when no child matches, and the
// helpers below dereference it unchecked, so a renamed control fails the test with a crash instead
// of a clean failure.
template <class Widget>
Widget* Control(const QWidget& dialog, const char* id) {
    return dialog.findChild<Widget*>(QString::fromLatin1(id));
}

QString Text(const QWidget& dialog, const char* id) {
    return Control<QLineEdit>(dialog, id)->text();
}
// Replaces the whole text of the edit through setText, without sending any key events to the
// dialog.
void Type(const QWidget& dialog, const char* id, const char* text) {
    Control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
}

// Base fixture: each derived fixture chooses the scenario JSON, the window is built from it when
// the fixture is constructed, and SetUp stops the test before its body if the window is not shown
// and connected.
class StationWindowTest : public testing::Test {
  protected:
    explicit StationWindowTest(const nlohmann::json& scenario) : w(scenario) {}
    void SetUp() override { ASSERT_TRUE(ShownAndConnected(w)); }
    Station& station() { return *w.window->GetStation(); }
    // Returns an empty QString when nothing has been shown, so the startsWith checks below fail
    // instead of indexing an empty list.
    QString LastMessage() const {
        return w.messages.shown.empty() ? QString() : w.messages.shown.back().text;
    }

    SimulatedWindow w;
};

// ---- single-node limits ------------------------------------------------------------------------

class NodeLimitsTest : public StationWindowTest {
  protected:
    NodeLimitsTest() : StationWindowTest(FastScenario()) {}
    void SetUp() override {
        StationWindowTest::SetUp();
        // Acquisition is suspended first, so running frames cannot act on the grid while the limit
        // arrays are resized and filled.
        station().SuspendAcquisition();
        SampleLimitSet& set = station().Parameters().sampleLimits;
        // Gives every limit array 52 rows by 32 columns. Only node [7][5] is set below, and the
        // later [7][6] check expects its neighbours to hold 0.
        for (ParameterMatrix* m : {&set.average, &set.upper, &set.lower}) m->resize(boost::extents[52][32]);
        set.average[7][5] = 30000;
        set.upper[7][5] = 33000;
        set.lower[7][5] = 27000;
        // The grid keeps its own upper and lower arrays. The tests check both these and the
        // parameter set, because OK must update both.
        station().Grid().SetSampleUpper(set.upper);
        station().Grid().SetSampleLower(set.lower);
        // Sample together with threshold is the mode in which the node dialog applies, as
        // OpensOnlyInTheSampleTestOnANodeWithLimits shows.
        station().Grid().SetTestMode(grid::TM_THRESHOLD | grid::TM_SAMPLE);
    }
};

TEST_F(NodeLimitsTest, ShowsTheNodeAndStoresWhatIsTyped) {
    CCellParaSettingDlg dialog(station(), 7, 5, w.messages);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("手动单独修改上下限"));
    EXPECT_EQ(Text(dialog, "1112"), QStringLiteral("33000"));
    EXPECT_EQ(Text(dialog, "1067"), QStringLiteral("30000"));
    EXPECT_EQ(Text(dialog, "1111"), QStringLiteral("27000"));
    // The average field only shows the stored average (30000). The dialog offers it for reading,
    // not editing.
    EXPECT_TRUE(Control<QLineEdit>(dialog, "1067")->isReadOnly());
    // An upper limit below the lower one is the operator's choice.
    Type(dialog, "1112", "100");
    Type(dialog, "1111", "200");
    // Upper 100 with lower 200 is accepted with no message. Both copies of [7][5] change, and the
    // neighbour [7][6] in the grid stays 0.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_EQ(station().Parameters().sampleLimits.upper[7][5], 100);
    EXPECT_EQ(station().Parameters().sampleLimits.lower[7][5], 200);
    EXPECT_EQ(station().Grid().GetSampleUpper()[7][5], 100);
    EXPECT_EQ(station().Grid().GetSampleLower()[7][5], 200);
    EXPECT_EQ(station().Grid().GetSampleUpper()[7][6], 0);
}

TEST_F(NodeLimitsTest, TextThatIsNoNumberIsRefusedAndNothingStored) {
    CCellParaSettingDlg dialog(station(), 7, 5, w.messages);
    // A valid upper value is typed next to a broken lower one. This checks that nothing is partly
    // stored: upper stays 33000 instead of becoming 34000.
    Type(dialog, "1112", "34000");
    Type(dialog, "1111", "2x");
    // The dialog must be shown before accept so that isVisible can show whether a refused accept
    // closed it.
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());  // stays open for a correction
    EXPECT_TRUE(LastMessage().startsWith(QString::fromUtf8("阈值下限“2x”"))) << LastMessage().toStdString();
    dialog.reject();  // Escape
    EXPECT_EQ(station().Parameters().sampleLimits.upper[7][5], 33000);
    EXPECT_EQ(station().Grid().GetSampleUpper()[7][5], 33000);
}

// A double-click on the node in the main window's grid opens the dialog; acquisition runs again
// once it is closed.
TEST_F(NodeLimitsTest, DoubleClickOnTheGridOpensTheDialogForThatNode) {
    // SetUp suspended acquisition. It is restarted here so that the test can check that frames
    // still flow after the dialog closes.
    station().RestartAcquisition();
    grid::CColorGrid& grid = station().Grid();
    // The cell rectangle of node (7,5) is read while holding the grid lock. The guard is released
    // when the lambda returns, before any event is sent.
    const grid::GridRect cell = [&] {
        const auto guard = grid.Lock();
        return grid.Data(guard).Node(7, 5).cell;
    }();
    bool answered = false;
    QTimer timer;
    // The timer fires every 20 ms from the event loop and acts only once a CCellParaSettingDlg is
    // the active modal widget. The answered flag makes sure it types and accepts a single time.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CCellParaSettingDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr || answered) return;
        answered = true;
        EXPECT_EQ(Text(*dialog, "1067"), QStringLiteral("30000"));
        Type(*dialog, "1112", "31000");
        dialog->accept();
    });
    timer.start(20);
    // Clicks the centre of the cell. For example, left 100 and right 120 give x = 110.0.
    const QPointF at((cell.left + cell.right) / 2.0, (cell.top + cell.bottom) / 2.0);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, w.window->GridWidget()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.window->GridWidget(), &click);
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    // The stored upper limit is polled instead of read once, so the check does not depend on when
    // the command applies it.
    EXPECT_TRUE(WaitFor([&] { return station().Parameters().sampleLimits.upper[7][5] == 31000; }));
    EXPECT_TRUE(FramesGoOn(station()));
}

TEST_F(NodeLimitsTest, OpensOnlyInTheSampleTestOnANodeWithLimits) {
    NodeLimitsCommand command(*w.window, station(), w.messages);
    EXPECT_TRUE(command.Applies(7, 5));
    // Row 52 is one past the last row of the 52-row arrays, so the command refuses it.
    EXPECT_FALSE(command.Applies(52, 5));  // outside the sample-limit arrays
    station().Grid().SetTestMode(grid::TM_THRESHOLD | grid::TM_SAMPLE | grid::TM_ADJACENT);
    EXPECT_FALSE(command.Applies(7, 5));
    station().Grid().SetTestMode(grid::TM_THRESHOLD);
    EXPECT_FALSE(command.Applies(7, 5));
    // Open refuses in the same case where Applies is false (threshold mode without sample).
    EXPECT_FALSE(command.Open(7, 5));
    // With all limit arrays emptied, even node (0,0) is refused in plain sample mode.
    station().Parameters().sampleLimits = {};
    station().Grid().SetTestMode(grid::TM_SAMPLE);
    EXPECT_FALSE(command.Applies(0, 0));
}

// ---- placement trigger ------------------------------------------------------------------------

// A failing panel (one low node) that always lies on the fixture; the scenario's trigger is out
// of reach, so no product is seen until the dialog lowers it.
nlohmann::json FailingPanel() {
    // There is no noise, and one node sits at 12000 on a baseline of 30000. The dialog's
    // statistics line can therefore be predicted as maximum 30000 and minimum 12000.
    const nlohmann::json lowNode = {{"x", 5}, {"y", 7}, {"kind", "low"}, {"value", 12000}};
    const nlohmann::json panel = {
        {"baseline", 30000}, {"noise", 0}, {"defects", nlohmann::json::array({lowNode})}};
    // A trigger of 2000000000 is far above the 30000 baseline, so no product is detected before
    // the dialog changes it.
    const nlohmann::json settings = {{"OutPutSetting", {{"Trigger", 2000000000}, {"StableFrameCnt", 10}}}};
    return FastScenario({{"panel", panel}, {"settings", settings}});
}

class PlaceTriggerTest : public StationWindowTest {
  protected:
    PlaceTriggerTest() : StationWindowTest(FailingPanel()) {}
    std::int32_t Stored(const char* name) {
        // Starts at -1, so a read that does not set the value shows up as -1 in the checks.
        std::int32_t value = -1;
        station().Store().ReadDword(kOutPutSettingKey, name, value);
        return value;
    }
    // Does `act` to the placement dialog that menu command 32906 opens.
    void WithDialog(const std::function<void(CPlaceTriggerDlg&)>& act) {
        bool answered = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CPlaceTriggerDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || answered) return;
            answered = true;
            act(*dialog);
        });
        timer.start(20);
        // Triggering the action opens the modal dialog. The timer's act closes it, and only then
        // does trigger return, which is why answered is checked right after.
        w.window->findChild<QAction*>(QStringLiteral("32906"))->trigger();
        EXPECT_TRUE(answered);
    }
};

TEST_F(PlaceTriggerTest, NewStableFrameCountSwitchesTheBuzzerOnTheFourthFailingFrame) {
    sim::VirtualBridge& bridge = w.window->Devices()->Simulated()->Bridge();
    EXPECT_FALSE(bridge.buzzerOn());
    WithDialog([&](CPlaceTriggerDlg& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("设定产品放置阈值对话框"));
        EXPECT_TRUE(Text(d, "1113").startsWith(QString::fromUtf8("最大值=30000,最小值=12000,平均值=")))
            << Text(d, "1113").toStdString();
        EXPECT_EQ(Text(d, "1114"), QStringLiteral("2000000000"));
        EXPECT_EQ(Text(d, "1115"), QStringLiteral("10"));
        EXPECT_TRUE(FramesGoOn(station()));  // acquisition keeps running
        // From here on no frames run by themselves. Each frame below comes from one Step().Run().
        station().SuspendAcquisition();      // from here on the test runs the frames itself
        Type(d, "1114", "28000");
        Type(d, "1115", "3");
        Control<QPushButton>(d, "1")->click();
    });
    // OK writes both values to the station store under the output-setting key.
    EXPECT_EQ(Stored("Trigger"), 28000);
    EXPECT_EQ(Stored("StableFrameCnt"), 3);
    // The first frame places the product and starts its run of FAIL verdicts.
    for (int frame = 1; frame <= 4; ++frame) {
        ASSERT_TRUE(station().Step().Run());
        EXPECT_EQ(bridge.buzzerOn(), frame == 4) << "frame " << frame;
    }
}

TEST_F(PlaceTriggerTest, TextThatIsNoPlainNumberIsRefusedBeforeAnythingIsWritten) {
    WithDialog([&](CPlaceTriggerDlg& d) {
        Type(d, "1114", "27000");
        // A negative frame count is refused. Because Trigger 27000 is not stored either, the
        // dialog checks all fields before it writes anything.
        Type(d, "1115", "-3");
        Control<QPushButton>(d, "1")->click();
        EXPECT_TRUE(d.isVisible());
        // A second button closes the refused dialog. Without it the modal loop would not return
        // and WithDialog would not finish.
        Control<QPushButton>(d, "2")->click();
    });
    EXPECT_TRUE(LastMessage().startsWith(QString::fromUtf8("稳定帧数“-3”"))) << LastMessage().toStdString();
    EXPECT_EQ(Stored("Trigger"), 2000000000);
    EXPECT_EQ(Stored("StableFrameCnt"), 10);
}

class FreshPlaceTriggerTest : public StationWindowTest {
  protected:
    FreshPlaceTriggerTest() : StationWindowTest(FastScenario()) {}
};

// A fresh station shows the defaults, and they are in the store afterwards even after cancel.
TEST_F(FreshPlaceTriggerTest, DefaultsAreShownAndStored) {
    const CRegEditClass& store = station().Store();
    // A text value under Trigger cannot be read as a DWORD. The dialog therefore falls back to its
    // defaults, 28000 and 3.
    store.WriteString(kOutPutSettingKey, "Trigger", "many");
    CPlaceTriggerDlg dialog(station(), w.messages, {});
    EXPECT_EQ(Text(dialog, "1114"), QStringLiteral("28000"));
    EXPECT_EQ(Text(dialog, "1115"), QStringLiteral("3"));
    // Even after cancel, the default trigger has replaced the text value. ReadDword now returns 0
    // and yields 28000.
    dialog.reject();
    std::int32_t trigger = 0;
    EXPECT_EQ(store.ReadDword(kOutPutSettingKey, "Trigger", trigger), 0);
    EXPECT_EQ(trigger, 28000);
}

}  // namespace
}  // namespace zx
