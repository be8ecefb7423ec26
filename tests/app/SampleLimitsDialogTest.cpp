// The sample limits dialog on a simulated station: sampling frames of a panel with one noisy
// node, deriving the limits in percent and offset mode against values computed by hand, the
// sample test judging with them, the selection rule, refused texts and sample sets, the main
// window's commands around it, and the import of an old parameter set through its menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <cmath>
#include <optional>

#include "CaseNames.h"
#include "MainWindowSupport.h"
#include "acquisition/Station.h"
#include "app/window/CStatusBarEx.h"
#include "app/window/StationMenus.h"
#include "app/samples/CAdvancedDlg.h"
#include "params/LegacySetFixture.h"

namespace zx {
namespace {

using testing_support::FastScenario;
using testing_support::FileDialogAnswer;
using testing_support::FramesGoOn;
using testing_support::ShownAndConnected;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;

// The noisy node's column and row; every array here is indexed [row][column], so its reading is
// samples[s][kNoisyY][kNoisyX].
constexpr int kNoisyX = 5;
constexpr int kNoisyY = 7;
// Reading of every other node. The 12.5 % band below derives its fixed limits from it: 30000 ×
// 1.125 = 33750 and 30000 × 0.875 = 26250.
constexpr int kLevel = 30000;

// A panel reading 30000 everywhere but at one node, whose reading wanders ±300 frame by frame.
nlohmann::json NoisyNodePanel() {
    // With the panel's noise at 0, this defect is the only node whose reading can differ from
    // sample to sample.
    const nlohmann::json noisy = {{"x", kNoisyX}, {"y", kNoisyY}, {"kind", "noisy"}, {"value", 300}};
    return FastScenario(
        {{"panel", {{"baseline", kLevel}, {"noise", 0}, {"defects", nlohmann::json::array({noisy})}}}});
}

// Finds a child by object name, which is the control's numeric id as text. It returns null when no
// child of that type has the name, and the helpers below use the result without a check.
template <class Widget>
Widget* Control(const QWidget& dialog, const char* id) {
    return dialog.findChild<Widget*>(QString::fromLatin1(id));
}

void Click(const QWidget& dialog, const char* id) {
    // Uses QPushButton::click, so the button's clicked signal reaches the dialog's slot without
    // any mouse event.
    Control<QPushButton>(dialog, id)->click();
}

void ClickCell(const QWidget& dialog, const char* table, int row, int column) {
    // Emits the table's signal directly instead of simulating a mouse press, so the dialog's
    // handler runs whether or not the cell is visible.
    emit Control<QTableWidget>(dialog, table)->cellClicked(row, column);
}

QString CellText(const QWidget& dialog, const char* table, int row, int column) {
    const QTableWidgetItem* item = Control<QTableWidget>(dialog, table)->item(row, column);
    // A missing item reads as an empty text, so an absent cell and an empty cell compare equal in
    // the checks.
    return item == nullptr ? QString() : item->text();
}

bool CellChecked(const QWidget& dialog, const char* table, int row, int column) {
    // Dereferences the item without a check, so the cell must exist.
    return Control<QTableWidget>(dialog, table)->item(row, column)->checkState() == Qt::Checked;
}

// The statistics text of a value of the summary table, as the operator reads it.
QString Shown(std::int64_t value, int column) {
    // Column 4 holds a figure scaled by 1000 and shown with two decimals; for example 1234 appears
    // as "1.23". Every other column is shown as a plain integer.
    return column == 4 ? QString::asprintf("%.2f", value / 1000.0) : QString::number(value);
}

// Each test gets a fresh simulated window on the noisy-node panel. SetUp stops the test if that
// window is not shown and connected, and then suspends acquisition on the station.
class SampleLimitsDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ShownAndConnected(w));
        station().SuspendAcquisition();
    }
    Station& station() { return *w.window->GetStation(); }
    QString LastMessage() const {
        // Gives an empty text when nothing has been shown, so failure output can stream it without
        // checking first.
        return w.messages.shown.empty() ? QString() : w.messages.shown.back().text;
    }

    SimulatedWindow w{NoisyNodePanel()};
};

// A fixture with no product (its readings below the placement trigger) would pull the limits
// down: the operator is warned before such a sample is taken. No takes nothing, Yes takes it.
TEST(EmptyFixtureSampleTest, IsTakenOnlyWhenTheOperatorGoesOn) {
    SimulatedWindow w(FastScenario({{"panel", {{"baseline", 3000}, {"noise", 0}}}}));
    ASSERT_TRUE(ShownAndConnected(w));
    Station& station = *w.window->GetStation();
    station.SuspendAcquisition();
    // Starts from an empty set with a callback that does nothing.
    SampleLimitsSession session(station, {}, [] {});
    CAdvancedDlg dialog(session, w.messages);

    // The recorder's answer starts out as No, so this first click asks and then takes no sample.
    Click(dialog, "1049");
    ASSERT_EQ(w.messages.asked.size(), 1u);
    const OperatorMessage& question = w.messages.asked[0];
    EXPECT_EQ(question.icon, OperatorMessage::Icon::Warning);
    // The question quotes the fixture's reading.
    EXPECT_TRUE(question.text.contains(QStringLiteral("3000"))) << qPrintable(question.text);
    EXPECT_TRUE(question.text.contains(QString::fromUtf8("仍然采样吗"))) << qPrintable(question.text);
    EXPECT_EQ(session.Set().samples.shape()[0], 0u);
    // Row 0 of table 1042 is a header row, so a single row means there are no samples.
    EXPECT_EQ(Control<QTableWidget>(dialog, "1042")->rowCount(), 1);
    EXPECT_TRUE(w.messages.shown.empty());

    // The second click is asked again, and this time the Yes answer lets the sample through.
    w.messages.answer = true;
    Click(dialog, "1049");
    EXPECT_EQ(w.messages.asked.size(), 2u);
    ASSERT_EQ(session.Set().samples.shape()[0], 1u);
    // The stored sample holds the raw reading, with nothing clamped.
    EXPECT_EQ(session.Set().samples[0][0][0], 3000);
    EXPECT_EQ(Control<QTableWidget>(dialog, "1042")->rowCount(), 2);
    EXPECT_TRUE(w.messages.shown.empty());
}

// Per node: every node but the noisy one reads 30000 in each sample. The summary row of an
// array: its largest, smallest, average and spread figure over the 1664 nodes.
struct HandStatistics {
    std::int64_t max, min, avg, spread;
};

// Builds the expected summary row for an array in which 1663 nodes read `usual` and one node reads
// `odd`. For usual = odd = 30000 the average is 30000, s = 30000 × 1000 / 1663 ≈ 18039.7, and the
// spread truncates √s ≈ 134.3 to 134, which is shown as "0.13".
HandStatistics StatisticsByHand(std::int64_t usual, std::int64_t odd) {
    const std::int64_t n = 52 * 32;
    // Integer division truncates here: with usual 33750 and an odd value a few units away, the
    // average stays at 33750 or just below it.
    const std::int64_t avg = (usual * (n - 1) + odd) / n;
    // The value is narrowed to float before the square root, and the root is then truncated to an
    // integer.
    const float s = static_cast<float>(static_cast<double>(avg) * 1000.0 / static_cast<double>(n - 1));
    return {std::max(usual, odd), std::min(usual, odd), avg, static_cast<std::int64_t>(std::sqrt(s))};
}

// Columns 1–4 of summary table 1043 hold the largest, smallest, average and spread figures.
// Columns 5–8 stay empty because this set has no key area.
void ExpectSummaryRow(const QWidget& dialog, int row, const HandStatistics& hand) {
    const std::int64_t values[] = {hand.max, hand.min, hand.avg, hand.spread};
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(CellText(dialog, "1043", row, column), Shown(values[column - 1], column))
            << "row " << row << " column " << column;
    for (int column = 5; column <= 8; ++column)
        EXPECT_EQ(CellText(dialog, "1043", row, column), QString());  // no keys
}

TEST_F(SampleLimitsDialogTest, ThreeSamplesGiveLimitsComputedByHandInBothModes) {
    SampleLimitsSession session(station(), {}, [] {});
    CAdvancedDlg dialog(session, w.messages);
    // Each click of 1049 adds one sample. Acquisition is suspended, so every sample is taken from
    // the same panel state.
    for (int i = 0; i < 3; ++i) Click(dialog, "1049");
    ASSERT_TRUE(w.messages.shown.empty()) << LastMessage().toStdString();
    // Product-level readings raise no empty-fixture question.
    EXPECT_TRUE(w.messages.asked.empty()) << "a product lies on the fixture";
    const SampleLimitSet& set = session.Set();
    ASSERT_EQ(set.samples.shape()[0], 3u);
    // Three samples plus the header row.
    ASSERT_EQ(Control<QTableWidget>(dialog, "1042")->rowCount(), 4);
    EXPECT_EQ(CellText(dialog, "1042", 3, 0), QStringLiteral("3"));
    // The newest sample is labelled with its number and is checked as soon as it is taken.
    EXPECT_TRUE(CellChecked(dialog, "1042", 3, 0));
    EXPECT_EQ(CellText(dialog, "1042", 1, 5), QString());  // no key area: its columns are empty

    std::int64_t sum = 0;
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_EQ(set.samples[s][0][0], kLevel);
        sum += set.samples[s][kNoisyY][kNoisyX];
    }
    // The noisy node's expected average, truncated by integer division exactly as in the set.
    const std::int64_t average = sum / 3;

    // 12.5 %: upper = average × 1.125, lower = average × 0.875, truncated.
    Control<QLineEdit>(dialog, "1045")->setText(QStringLiteral("12.5"));
    Click(dialog, "1050");
    ASSERT_TRUE(w.messages.shown.empty()) << LastMessage().toStdString();
    // The percent is stored in hundredths, so 12.5 becomes 1250.
    EXPECT_EQ(set.percent, 1250);
    EXPECT_EQ(set.average[kNoisyY][kNoisyX], average);
    EXPECT_EQ(set.upper[0][0], 33750);
    EXPECT_EQ(set.lower[0][0], 26250);
    // Truncation goes through a double product, so a fractional limit rounds toward zero.
    const auto upper = static_cast<std::int64_t>(static_cast<double>(average) * 1.125);
    const auto lower = static_cast<std::int64_t>(static_cast<double>(average) * 0.875);
    EXPECT_EQ(set.upper[kNoisyY][kNoisyX], upper);
    EXPECT_EQ(set.lower[kNoisyY][kNoisyX], lower);
    // Summary rows 1, 2 and 3 describe the upper, average and lower arrays. Each array has 1663
    // ordinary nodes and one noisy node.
    ExpectSummaryRow(dialog, 1, StatisticsByHand(33750, upper));
    ExpectSummaryRow(dialog, 2, StatisticsByHand(kLevel, average));
    ExpectSummaryRow(dialog, 3, StatisticsByHand(26250, lower));

    // Offsets: upper = average + 20, lower = average − 15.
    Control<QRadioButton>(dialog, "1046")->click();
    Control<QLineEdit>(dialog, "1047")->setText(QStringLiteral("15"));
    Control<QLineEdit>(dialog, "1048")->setText(QStringLiteral("20"));
    Click(dialog, "1050");
    EXPECT_EQ(set.limitMode, kLimitModeOffset);
    EXPECT_EQ(set.upper[kNoisyY][kNoisyX], average + 20);
    EXPECT_EQ(set.lower[kNoisyY][kNoisyX], average - 15);
    // An ordinary node gets 30000 + 20 = 30020.
    EXPECT_EQ(set.upper[3][3], kLevel + 20);
    ExpectSummaryRow(dialog, 1, StatisticsByHand(kLevel + 20, average + 20));

    // The grid judges with them at once: a node on its limit passes, one beyond it fails.
    grid::CColorGrid& grid = station().Grid();
    // Deriving switched the sample bit on in the grid's test mode.
    EXPECT_NE(grid.GetTestMode() & grid::TM_SAMPLE, 0u);
    // 52 rows by 32 columns, the same extent as the samples.
    grid::IntMatrix frame = grid::MakeIntMatrix(52, 32);
    std::fill_n(frame.data(), frame.num_elements(), kLevel);
    // The noisy node sits exactly on its upper limit and node [0][0] exactly on its lower limit of
    // 29985. PASS shows that both bounds are inclusive.
    frame[kNoisyY][kNoisyX] = static_cast<std::int32_t>(average + 20);
    frame[0][0] = kLevel - 15;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(grid.UpdateVerdict(), "PASS");
    // 30021 is one above the 30020 upper limit, which turns the verdict to FAIL and marks that
    // node high.
    frame[0][1] = kLevel + 21;
    grid.EvaluateFrame(frame);
    EXPECT_EQ(grid.UpdateVerdict(), "FAIL");
    EXPECT_NE(grid.GetStatus(0, 1) & grid::NS_HIGH, 0u);
}

TEST_F(SampleLimitsDialogTest, TheLastSelectedSampleStaysSelected) {
    SampleLimitsSession session(station(), {}, [] {});
    CAdvancedDlg dialog(session, w.messages);
    Click(dialog, "1049");
    Click(dialog, "1049");
    // Row 1 can be unchecked because row 2 is still checked.
    ClickCell(dialog, "1042", 1, 0);
    EXPECT_FALSE(CellChecked(dialog, "1042", 1, 0));
    EXPECT_TRUE(w.messages.shown.empty());
    // Unchecking the only checked row is refused with a message, and the row stays checked.
    ClickCell(dialog, "1042", 2, 0);
    EXPECT_EQ(LastMessage(), QString::fromUtf8("至少选择一行数据！"));
    EXPECT_TRUE(CellChecked(dialog, "1042", 2, 0));
    // Column 0 of sampleList mirrors the check state of the table row with the same index.
    EXPECT_EQ(session.Set().sampleList[2][0], 1);
    EXPECT_EQ(session.Set().sampleList[1][0], 0);

    // A header check toggles with one click and nothing else happens.
    EXPECT_TRUE(CellChecked(dialog, "1042", 0, 3));
    // Toggling a header check leaves the sample selection in sampleList untouched.
    ClickCell(dialog, "1042", 0, 3);
    EXPECT_FALSE(CellChecked(dialog, "1042", 0, 3));
    EXPECT_EQ(session.Set().sampleList[2][0], 1);
}

struct Refusal {
    // Becomes the test's name through NameFromText.
    const char* name;
    // Alters the valid starting set or texts built in the test so that one condition is broken.
    std::function<void(SampleLimitSet&, BandTexts&)> prepare;
    const char* message;  // the start of the message
};

class SampleLimitsRefusal : public SampleLimitsDialogTest, public testing::WithParamInterface<Refusal> {};

// Nothing is derived and nothing changes on the grid; the operator learns why.
TEST_P(SampleLimitsRefusal, DerivingSaysWhyAndChangesNothing) {
    // Two samples of 52×32 at kLevel, a sampleList with a header row and two rows (both checked),
    // and valid texts. Each case's prepare breaks exactly one of these.
    SampleLimitSet set;
    set.samples.resize(boost::extents[2][52][32]);
    std::fill_n(set.samples.data(), set.samples.num_elements(), kLevel);
    set.sampleList.resize(boost::extents[3][9]);
    set.sampleList[1][0] = 1;
    set.sampleList[2][0] = 1;
    BandTexts texts{true, "10", "1000", "1000"};
    GetParam().prepare(set, texts);
    SampleLimitsSession session(station(), set, [] {});
    CAdvancedDlg dialog(session, w.messages);
    Control<QLineEdit>(dialog, "1045")->setText(QString::fromStdString(texts.percent));
    Control<QLineEdit>(dialog, "1047")->setText(QString::fromStdString(texts.lowerOffset));
    Control<QLineEdit>(dialog, "1048")->setText(QString::fromStdString(texts.upperOffset));
    // Captured before the click, so any change the refused derive makes to the grid would show.
    const std::uint32_t mode = station().Grid().GetTestMode();
    Click(dialog, "1050");
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_TRUE(LastMessage().startsWith(QString::fromUtf8(GetParam().message)))
        << LastMessage().toStdString();
    // Relies on SampleLimitSet's equality covering every member, so a partial change is caught.
    EXPECT_EQ(session.Set(), set);
    EXPECT_EQ(station().Grid().GetTestMode(), mode);
}

// Cases in order: all samples cleared, 40 rows where the panel has 52, no row checked, a five-row
// table for two samples, a percent with a sign, and an offset that is letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleLimitsRefusal,
    testing::Values(Refusal{"no samples", [](SampleLimitSet& s, BandTexts&) { s = {}; }, "没有样本数据"},
                    Refusal{
                        "samples of another panel size",
                        [](SampleLimitSet& s, BandTexts&) { s.samples.resize(boost::extents[2][40][32]); },
                        "样本数据的尺寸"},
                    Refusal{"no selected sample",
                            [](SampleLimitSet& s, BandTexts&) {
                                // Both sample rows are unchecked; row 0 is the header and does not
                                // count as a selection.
                                s.sampleList[1][0] = 0;
                                s.sampleList[2][0] = 0;
                            },
                            "没有选中的样本"},
                    Refusal{"table and samples disagree",
                            [](SampleLimitSet& s, BandTexts&) { s.sampleList.resize(boost::extents[5][9]); },
                            "样本表的行数"},
                    Refusal{"percent that is no number",
                            [](SampleLimitSet&, BandTexts& texts) { texts.percent = "10%"; }, "百分比"},
                    Refusal{"offset that is no number",
                            [](SampleLimitSet&, BandTexts& texts) { texts.lowerOffset = "abc"; }, "下限"}),
    [](const auto& testCase) { return test::NameFromText(testCase.param.name); });

TEST_F(SampleLimitsDialogTest, BandSettingsShownAgainAndClearedToDefaults) {
    SampleLimitSet set;
    set.limitMode = kLimitModeOffset;
    // Hundredths again: 725 is shown as "7.25".
    set.percent = 725;
    set.lowerOffset = 15;
    set.upperOffset = 20;
    set.sampleList.resize(boost::extents[2][9]);
    set.sampleList[1][0] = 1;
    // A column-4 value of 1234 is shown divided by 1000 with two decimals, as "1.23".
    set.sampleList[1][4] = 1234;
    SampleLimitsSession session(station(), set, [] {});
    CAdvancedDlg dialog(session, w.messages);
    EXPECT_EQ(Control<QLineEdit>(dialog, "1045")->text(), QStringLiteral("7.25"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, "1046")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dialog, "1044")->isChecked());
    EXPECT_EQ(CellText(dialog, "1042", 1, 4), QStringLiteral("1.23"));

    // Clicking 1051 empties the table down to its header and puts the texts and the mode back to
    // their defaults: "10", "1000" and percent mode on 1044.
    Click(dialog, "1051");
    EXPECT_EQ(Control<QTableWidget>(dialog, "1042")->rowCount(), 1);
    EXPECT_EQ(Control<QLineEdit>(dialog, "1045")->text(), QStringLiteral("10"));
    EXPECT_EQ(Control<QLineEdit>(dialog, "1047")->text(), QStringLiteral("1000"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, "1044")->isChecked());
    EXPECT_EQ(session.Set().sampleList.num_elements(), 0u);
    EXPECT_EQ(session.Set().percent, 725);  // kept until a mode is chosen or limits are derived
}

}  // namespace
}  // namespace zx

namespace zx {
namespace {

// Does `act` to the next modal dialog of type Dialog, once, when it shows.
template <class Dialog>
class ModalAnswer {
  public:
    // Opening a modal dialog blocks trigger() until that dialog closes, so the action runs from
    // this timer, whose timeouts are delivered by the event loop that keeps running while the
    // dialog is shown.
    explicit ModalAnswer(std::function<void(Dialog&)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // Ticks that fire before the dialog appears, or after `act` has run once, do nothing.
            if (dialog == nullptr || done_) return;
            done_ = true;
            act_(*dialog);
        });
        // The timer keeps ticking until this object is destroyed, which is why the tests keep each
        // answer inside its own block.
        timer_.start(20);
    }
    bool Done() const { return done_; }

  private:
    std::function<void(Dialog&)> act_;
    bool done_ = false;
    // Declared last, so it is destroyed first and stops ticking before the lambda's captured
    // `this` goes away.
    QTimer timer_;
};

class SampleLimitsCommandTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ShownAndConnected(w)); }
    Station& station() { return *w.window->GetStation(); }
    // Menu actions are found by their command id as object name.
    QAction* Action(int id) { return w.window->findChild<QAction*>(QString::number(id)); }

    SimulatedWindow w{NoisyNodePanel()};
};

TEST_F(SampleLimitsCommandTest, OkTakesTheDialogsSetBackAndTurnsTheSampleTestOn) {
    ASSERT_EQ(Action(32797)->text(), QString::fromUtf8("样本上下限比对设定(&A）"));
    {
        // Takes one sample and then clicks button 1. After it the station's parameters hold that
        // sample, so button 1 accepts the dialog.
        ModalAnswer<CAdvancedDlg> answer([](CAdvancedDlg& d) {
            Click(d, "1049");
            Click(d, "1");
        });
        // Returns only after the dialog has closed, so Done() is settled by the next line.
        Action(32797)->trigger();
        EXPECT_TRUE(answer.Done());
    }
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_EQ(station().Parameters().sampleLimits.samples.shape()[0], 1u);
    // The sample bit is set both on the grid and in the station's own test mode.
    EXPECT_NE(station().Grid().GetTestMode() & grid::TM_SAMPLE, 0u);
    EXPECT_NE(station().TestMode() & grid::TM_SAMPLE, 0u);
    EXPECT_TRUE(FramesGoOn(station()));
}

// An operator who opens the dialog to look and closes it keeps testing as before: Cancel and
// Escape change neither the set nor the test modes, in the record or on the grid.
TEST_F(SampleLimitsCommandTest, CancelAndEscapeChangeNothing) {
    // Both bits are on beforehand, so clearing either of them would show.
    station().SetTestMode(grid::TM_THRESHOLD | grid::TM_SAMPLE);
    for (const char* close : {"cancel", "escape"}) {
        {
            ModalAnswer<CAdvancedDlg> answer([close](CAdvancedDlg& d) {
                Click(d, "1049");
                if (std::string(close) == "cancel") {
                    Click(d, "2");
                } else {
                    // Closes the dialog the way the Escape key does, through QDialog::reject.
                    d.reject();
                }
            });
            Action(32797)->trigger();
            EXPECT_TRUE(answer.Done()) << close;
        }
        // A sample was taken inside the dialog, yet the station's set is still the empty default.
        EXPECT_EQ(station().Parameters().sampleLimits, SampleLimitSet{}) << close;
        EXPECT_EQ(station().TestMode(), grid::TM_THRESHOLD | grid::TM_SAMPLE) << close;
        EXPECT_EQ(station().Grid().GetTestMode(), grid::TM_THRESHOLD | grid::TM_SAMPLE) << close;
    }
    EXPECT_TRUE(FramesGoOn(station()));
}

TEST_F(SampleLimitsCommandTest, SampleTestSwitchShowsItsState) {
    QAction* sampleTest = Action(32802);
    ASSERT_EQ(sampleTest->text(), QString::fromUtf8("使能样本上下限比对设定(&E)"));
    for (bool on : {true, false}) {
        // The sample bit starts off, so the first trigger turns it on and the second turns it off.
        sampleTest->trigger();
        EXPECT_EQ((station().Grid().GetTestMode() & grid::TM_SAMPLE) != 0, on);
        // The check mark is refreshed when the Edit menu is about to show, so the test emits that
        // signal before reading isChecked.
        emit w.window->Menus().Edit()->aboutToShow();
        EXPECT_EQ(sampleTest->isChecked(), on);
    }
}

// ---- the old parameter set, through the dialog's menu ----------------------------------------

class LegacyImportDialogTest : public SampleLimitsDialogTest {
  protected:
    void SetUp() override {
        SampleLimitsDialogTest::SetUp();
        // Built only after the base SetUp has shown the window and suspended acquisition; optional
        // members allow this late construction.
        session.emplace(station(), before, [] {});
        dialog.emplace(*session, w.messages);
    }
    void Import(const std::filesystem::path& ini) {
        // Answers the import's file dialog with the INI path before action 32800 opens it.
        FileDialogAnswer answer(QString::fromStdString(ini.string()));
        dialog->findChild<QAction*>(QStringLiteral("32800"))->trigger();
    }
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const OperatorMessage& m : w.messages.shown) texts.push_back(m.text);
        return texts;
    }

    test::TempFolder folder;
    // A percent of 333 and a header-only table differ from both the defaults and the imported
    // values, so an unchanged session can be recognised.
    SampleLimitSet before = [] {
        SampleLimitSet set;
        set.percent = 333;
        set.sampleList.resize(boost::extents[1][9]);
        return set;
    }();
    std::optional<SampleLimitsSession> session;
    // Declared after `session`, so it is destroyed first, while the session it was built on still
    // exists.
    std::optional<CAdvancedDlg> dialog;
};

TEST_F(LegacyImportDialogTest, ImportsAreasMarksLimitsAndTables) {
    test::LegacySetFiles files;
    // Appends a mark section to the INI text with CR LF line ends.
    files.ini += "[MARK2]\r\nTYPE=2\r\nENABLE=1\r\nX=1\r\nY=2\r\n";
    Import(files.Write(folder.path()));

    // A notice comes first and then the success message; nothing else may be shown.
    ASSERT_EQ(w.messages.shown.size(), 2u) << LastMessage().toStdString();
    EXPECT_EQ(w.messages.shown[0],
              (OperatorMessage{OperatorMessage::Icon::Information, QString::fromUtf8("温馨提示"),
                               QString::fromUtf8(CAdvancedDlg::kImportNotice), false}));
    EXPECT_EQ(LastMessage(), QString::fromUtf8("参数导入成功！"));

    // The INI file: areas (thresholds held in range), configuration, marks.
    EXPECT_EQ(station().Areas().Get().touch, (AreaSetting{0, 0, 4, 3, 96, 1, 32000, 10000}));
    grid::CColorGrid& grid = station().Grid();
    // The grid takes the 3 × 4 shape of the INI's areas in place of 52 × 32.
    EXPECT_EQ(grid.YCount(), 3);
    EXPECT_EQ(grid.XCount(), 4);
    EXPECT_EQ(station().Parameters().configuration.UICOLORMODE(), 2);
    EXPECT_EQ(station().Parameters().configuration.TESTMODE(), 1);
    EXPECT_EQ(grid.GetDisplayStyle(), 2);
    EXPECT_EQ(station().Parameters().marks[2].TYPE(), 2);

    // The folder: the grid's limits and extern parameters, the dialog's set and tables.
    EXPECT_NE(grid.GetTestMode() & grid::TM_SAMPLE, 0u);
    EXPECT_EQ(grid.GetSampleUpper()[2][3], 150 + 20 + 3 + 20);
    EXPECT_EQ(grid.GetSampleLower()[0][0], 130);
    {
        // The grid's data is read under its lock, through the guard.
        const auto guard = grid.Lock();
        EXPECT_EQ(grid.Data(guard).upperExtern[0], 27000);
        EXPECT_EQ(grid.Data(guard).lowerExtern[1], 1000);
    }
    const SampleLimitSet& set = session->Set();
    EXPECT_EQ(set.samples.shape()[0], 2u);
    EXPECT_EQ(set.sampleList[1][4], 500);
    EXPECT_EQ(set.limitMode, kLimitModeOffset);
    EXPECT_EQ(set.percent, 1250);
    EXPECT_EQ(set.lowerOffset, 25);
    EXPECT_EQ(set.upperOffset, 30);
    EXPECT_EQ(Control<QLineEdit>(*dialog, "1045")->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(Control<QRadioButton>(*dialog, "1046")->isChecked());
    EXPECT_EQ(Control<QTableWidget>(*dialog, "1042")->rowCount(), 3);
    EXPECT_EQ(CellText(*dialog, "1042", 2, 0), QStringLiteral("2"));
    // 500 is shown as "0.50".
    EXPECT_EQ(CellText(*dialog, "1042", 1, 4), QStringLiteral("0.50"));
    EXPECT_EQ(CellText(*dialog, "1043", 1, 1), QStringLiteral("243"));

    // The imported samples fit the panel: limits derive from them.
    Click(*dialog, "1050");
    // The last message is still the import's, so the derive showed nothing.
    EXPECT_EQ(LastMessage(), QString::fromUtf8("参数导入成功！"));
    // The average of the two samples at [2][3], truncated: (123 + 223) / 2 = 173.
    EXPECT_EQ(session->Set().average[2][3], (123 + 223) / 2);
}

// The whole set is read before anything is applied: a damaged archive changes nothing.
TEST_F(LegacyImportDialogTest, MalformedArchiveChangesNothing) {
    test::LegacySetFiles files;
    // Replaces one archive with a truncated XML text that cannot be read to its end.
    files.replaced["RawDataLower.xml"] =
        "<?xml version=\"1.0\"?>\n<boost_serialization signature=\"serialization::archive\" "
        "version=\"14\">\n<V1><count>2</count>";
    const AreaPair areas = station().Areas().Get();
    const std::uint32_t mode = station().Grid().GetTestMode();
    Import(files.Write(folder.path()));

    ASSERT_EQ(w.messages.shown.size(), 2u);
    // The message names the archive that failed, by its folder and file name.
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("panel_ExternPara/RawDataLower.xml")))
        << LastMessage().toStdString();
    EXPECT_EQ(station().Areas().Get().touch, areas.touch);
    // The INI's 3-row areas were not applied, although the INI itself was readable.
    EXPECT_EQ(station().Grid().YCount(), 52);
    EXPECT_EQ(station().Grid().GetTestMode(), mode);
    EXPECT_EQ(session->Set(), before);
    EXPECT_EQ(Control<QTableWidget>(*dialog, "1042")->rowCount(), 1);
}

// Limits that do not fit the grid the import leaves would fail every node after "success": the
// import is refused naming both shapes, and nothing changes. The grid it leaves is the INI's
// areas' when the controller can take them, else the present one.
TEST_F(LegacyImportDialogTest, LimitsThatDoNotFitTheGridAreRefusedNamingBothShapes) {
    struct Case {
        const char* xSize;
        const char* shapes;
    };
    // In the first case the controller takes a 3 × 5 grid, which the 3 × 4 limits do not fit. In
    // the second the grid stays at 52 × 32. Either way both shapes are named.
    for (const Case c : {Case{"XSIZE=5", "（3×4）与导入区域的屏幕（3×5）"},
                         Case{"XSIZE=40", "（3×4）与导入区域的屏幕（52×32）"}}) {
        // Cleared on each pass, so the count of two covers only this pass's import.
        w.messages.shown.clear();
        test::LegacySetFiles files;
        // Replaces exactly the seven characters of "XSIZE=4".
        files.ini.replace(files.ini.find("XSIZE=4"), 7, c.xSize);
        const AreaPair areas = station().Areas().Get();
        const std::uint32_t mode = station().Grid().GetTestMode();
        Import(files.Write(folder.path()));

        ASSERT_EQ(w.messages.shown.size(), 2u) << c.xSize;
        EXPECT_TRUE(LastMessage().startsWith(QString::fromUtf8("参数导入失败！\n")));
        EXPECT_TRUE(LastMessage().contains(QString::fromUtf8(c.shapes))) << LastMessage().toStdString();
        EXPECT_EQ(station().Areas().Get().touch, areas.touch);
        EXPECT_EQ(station().Grid().YCount(), 52);
        EXPECT_EQ(station().Grid().GetTestMode(), mode);
        // A successful import sets this value to 2 (see the first import test), so 0 shows the
        // INI's configuration was not applied.
        EXPECT_EQ(station().Parameters().configuration.UICOLORMODE(), 0);
        EXPECT_EQ(session->Set(), before);
    }
}

}  // namespace
}  // namespace zx
