// The screen limits dialog on a simulated station: what a fresh station shows, what "OK" stores
// (and a later start reads back), what a refused edit or a cancel leaves, and where the
// statistics and their NG and ignored texts appear as ViewMode says.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "../DialogSupport.h"
#include "../MainWindowSupport.h"
#include "acquisition/ParameterFileSave.h"
#include "acquisition/ScreenLimitsOnGrid.h"
#include "app/devices/StationDevices.h"
#include "app/window/StationMenus.h"
#include "app/screenlimits/CMaxMinDlg.h"
#include "params/StationSettingsKeys.h"
#include "params/StationSettingsLoader.h"

namespace zx {
namespace {

using namespace testing_support;

// A station whose store starts empty, as on a fresh machine.
class ScreenLimitsTest : public ::testing::Test {
  protected:
    // Every test starts from a connected, shown window whose store is empty.
    void SetUp() override { ShowConnected(w); }

    // Runs command 32861 with `steps` on its dialog.
    void Edit(const std::function<void(CMaxMinDlg&)>& steps) {
        // The assert fails if no CMaxMinDlg appears after the trigger. `steps` must close the
        // dialog themselves.
        ASSERT_TRUE(WithDialog<CMaxMinDlg>(
            [&] { w.window->findChild<QAction*>(QStringLiteral("32861"))->trigger(); }, steps));
    }
    // Opens the device's store file again on each call, so every read sees what is on file at that
    // moment.
    CRegEditClass Store() const { return CRegEditClass(w.window->Devices()->StoreFile()); }
    // Returns -12345 unless ReadDword writes a value under the screen-threshold key.
    std::int32_t Stored(const char* name) const {
        std::int32_t value = -12345;
        Store().ReadDword(kScreenThresholdKey, name, value);
        return value;
    }
    Station& TheStation() { return *w.window->GetStation(); }
    // Pane 1 of the status bar is where the statistics appear when ViewMode asks for them there.
    QString Statistics() const { return w.window->StatusBar()->PaneText(1); }

    // A report interval of 0 lets the statistics and the verdict follow each change without a wait
    // between reports.
    SimulatedWindow w{nlohmann::json{{"timing", {{"reportIntervalUs", 0}}}}};
};

TEST_F(ScreenLimitsTest, FreshStationShowsTheDefaultsAndCancelStoresNothing) {
    const grid::ScreenLimits before = TheStation().Grid().GetScreenLimits();
    const std::int32_t storedBefore = Stored("ScreenThresholdEnable");
    std::map<int, QString> edits;
    std::map<int, bool> checks;
    Edit([&](CMaxMinDlg& dialog) {
        // The five edits and eight checkboxes are read before button 2 closes the dialog, so the
        // maps hold what a fresh station shows.
        for (int id : {1099, 1101, 1067, 1069, 1068}) edits[id] = Control<QLineEdit>(dialog, id)->text();
        for (int id : {1102, 1103, 1104, 1105, 1106, 1107, 1108, 1110})
            checks[id] = Control<QCheckBox>(dialog, id)->isChecked();
        Control<QPushButton>(dialog, 2)->click();
    });
    EXPECT_EQ(edits, (std::map<int, QString>{
                         {1099, "30000"}, {1101, "20000"}, {1067, "5000"}, {1069, "4000"}, {1068, "402"}}));
    EXPECT_EQ(checks, (std::map<int, bool>{{1102, true},
                                           {1103, true},
                                           {1104, true},
                                           {1105, true},
                                           {1106, true},
                                           {1107, true},
                                           {1108, true},
                                           {1110, false}}));
    EXPECT_EQ(Stored("ScreenThresholdEnable"), storedBefore);
    EXPECT_EQ(TheStation().Grid().GetScreenLimits(), before);
    // With box 1110 unchecked the statistics pane stays 400 wide. The OK test below checks 1110
    // and sees 600.
    EXPECT_EQ(w.window->StatusBar()->PaneRect(1).width(), 400);
}

// Opening the dialog to look and closing it without "OK" keeps the limits switched on: the
// station keeps testing with the coverage it had.
TEST_F(ScreenLimitsTest, CancelAndEscapeLeaveLimitsThatAreOnSwitchedOn) {
    // Accepting once with nothing changed stores the defaults, which include ScreenThresholdEnable
    // 1.
    Edit([&](CMaxMinDlg& dialog) { Control<QPushButton>(dialog, 1)->click(); });
    const grid::ScreenLimits on = TheStation().Grid().GetScreenLimits();
    ASSERT_EQ(on.ScreenThresholdEnable, 1);
    // Unchecking 1103 and then leaving with button 2, or with reject(), stores nothing:
    // RawdataMinEnable keeps 1 on file and the grid keeps its limits.
    Edit([&](CMaxMinDlg& dialog) {
        Control<QCheckBox>(dialog, 1103)->click();
        Control<QPushButton>(dialog, 2)->click();
    });
    Edit([&](CMaxMinDlg& dialog) { dialog.reject(); });  // what Escape does
    EXPECT_EQ(Stored("ScreenThresholdEnable"), 1);
    EXPECT_EQ(Stored("RawdataMinEnable"), 1);
    EXPECT_EQ(TheStation().Grid().GetScreenLimits(), on);
    // The parameter file takes its values from the station, so it reflects the same switched-on
    // state.
    EXPECT_EQ(ParameterFileSave(TheStation()).Current().screenLimits.ScreenThresholdEnable, 1);
    emit w.window->Menus().Edit()->aboutToShow();
    EXPECT_TRUE(w.window->findChild<QAction*>(QStringLiteral("32861"))->isChecked());
}

TEST_F(ScreenLimitsTest, OkStoresEveryValueAndTheNextStartReadsThemBack) {
    Edit([&](CMaxMinDlg& dialog) {
        // Box 1102 enables edit 1099. The value typed into the disabled edit is still saved:
        // RawdataMax becomes 29000 while RawdataMaxEnable becomes 0.
        Control<QCheckBox>(dialog, 1102)->click();  // off: its (disabled) edit is still stored
        EXPECT_FALSE(Control<QLineEdit>(dialog, 1099)->isEnabled());
        Control<QLineEdit>(dialog, 1099)->setText(QStringLiteral("29000"));
        Control<QLineEdit>(dialog, 1068)->setText(QStringLiteral("300"));
        Control<QCheckBox>(dialog, 1107)->click();
        Control<QCheckBox>(dialog, 1110)->click();
        Control<QPushButton>(dialog, 1)->click();
    });
    ScreenLimitSettings expected;
    expected.ScreenThresholdEnable = 1;
    expected.RawdataMaxEnable = 0;
    expected.RawdataMax = 29000;
    expected.RawdataVariance = 300;
    // Toggling boxes 1107 and 1110 from the defaults gives ViewMode 6.
    expected.ViewMode = 6;
    // LoadStationSettings reads the store as a later start would, so the comparison checks what
    // survives a restart.
    EXPECT_EQ(LoadStationSettings(Store()).screenLimits, expected);
    EXPECT_EQ(TheStation().Grid().GetScreenLimits(), ToGridScreenLimits(expected));
    EXPECT_EQ(ParameterFileSave(TheStation()).Current().screenLimits, expected);
    // The window is widened so that the pane can reach 600 and is not squeezed by the other panes.
    w.window->resize(1600, 900);  // wide enough for every pane at its full width
    EXPECT_TRUE(WaitFor([&] { return w.window->StatusBar()->PaneRect(1).width() == 600; }))
        << w.window->StatusBar()->PaneRect(1).width();
    emit w.window->Menus().Edit()->aboutToShow();
    EXPECT_TRUE(w.window->findChild<QAction*>(QStringLiteral("32861"))->isChecked());
}

TEST_F(ScreenLimitsTest, RefusedEditAndTheCancelAfterItChangeNothing) {
    const grid::ScreenLimits before = TheStation().Grid().GetScreenLimits();
    std::size_t told = 0;
    Edit([&](CMaxMinDlg& dialog) {
        // Unchecking 1103 takes effect in the dialog at once, yet nothing is stored, because OK is
        // refused and then cancelled.
        Control<QCheckBox>(dialog, 1103)->click();  // the minimum off, in memory at once
        Control<QLineEdit>(dialog, 1099)->setText(QStringLiteral("29000"));
        Control<QLineEdit>(dialog, 1068)->setText(QStringLiteral("4O2"));  // a letter O
        Control<QPushButton>(dialog, 1)->click();
        EXPECT_TRUE(dialog.isVisible());
        // The count is taken after the refused OK and before the cancel, so it counts only
        // messages from the refusal.
        told = w.messages.shown.size();
        Control<QPushButton>(dialog, 2)->click();
    });
    ASSERT_EQ(told, 1u);
    // The single message names the field that failed to parse.
    EXPECT_TRUE(w.messages.shown[0].text.contains(QString::fromUtf8("方差（平整度）")));
    EXPECT_EQ(Stored("RawdataMax"), 30000);
    EXPECT_EQ(Stored("RawdataMinEnable"), 1);
    EXPECT_EQ(TheStation().Grid().GetScreenLimits(), before);
}

// The panel reads about 30000: a maximum of 100 breaks, and with the spread ignored below a
// range of 60000 the spread shows as ignored.
TEST_F(ScreenLimitsTest, StatisticsGoToTheTitleOrTheStatusBarAsViewModeSays) {
    // A maximum of 100 fails against readings near 30000. Edit 1069 at 60000 makes the spread show
    // as ignored. Each box is clicked only when its state differs, because a click toggles it.
    const auto limits = [&](bool title, bool statusBar) {
        Edit([&](CMaxMinDlg& dialog) {
            Control<QLineEdit>(dialog, 1099)->setText(QStringLiteral("100"));
            Control<QLineEdit>(dialog, 1101)->setText(QStringLiteral("0"));
            Control<QLineEdit>(dialog, 1069)->setText(QStringLiteral("60000"));
            if (Control<QCheckBox>(dialog, 1108)->isChecked() != title)
                Control<QCheckBox>(dialog, 1108)->click();
            if (Control<QCheckBox>(dialog, 1110)->isChecked() != statusBar)
                Control<QCheckBox>(dialog, 1110)->click();
            Control<QPushButton>(dialog, 1)->click();
        });
    };
    limits(true, false);
    ASSERT_TRUE(WaitFor([&] { return w.window->windowTitle().contains(QString::fromUtf8("(NG)")); }))
        << qPrintable(w.window->windowTitle());
    EXPECT_TRUE(w.window->windowTitle().contains(QString::fromUtf8("最大值=")));
    EXPECT_TRUE(w.window->windowTitle().contains(QString::fromUtf8("(忽略)")));
    // With the title chosen, the statistics pane stays empty.
    EXPECT_TRUE(Statistics().isEmpty());

    limits(false, true);
    ASSERT_TRUE(WaitFor([&] { return Statistics().contains(QString::fromUtf8("(NG)")); }));
    EXPECT_TRUE(Statistics().contains(QString::fromUtf8("(忽略)")));
    // Moving the statistics to the status bar returns the title to the window's base title.
    EXPECT_TRUE(WaitFor([&] { return w.window->windowTitle() == w.window->BaseTitle(); }));
    EXPECT_EQ(TheStation().Grid().GetVerdict(), "FAIL");
}

}  // namespace
}  // namespace zx
