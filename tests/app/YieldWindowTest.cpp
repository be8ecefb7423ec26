// The yield window on real SQLite files, with its real event loop and query thread: the figures,
// failing causes and failure map of known records, span and model choices, an empty database and
// one that cannot be read; and opened from the main window while the station goes on testing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <algorithm>
#include <fstream>
#include <mutex>

#include "MainWindowSupport.h"
#include "app/NodeHeat.h"
#include "app/devices/StationDevices.h"
#include "app/window/CommandIds.h"
#include "app/yield/NodeMapWidget.h"
#include "app/yield/YieldSpans.h"
#include "app/yield/YieldWindow.h"
#include "params/FileTestSupport.h"
#include "records/database/DatabaseTestSupport.h"

namespace zx {
namespace {

using testing_support::ShowConnected;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;
using ::testing::HasSubstr;

// Every record's time is an offset from this 08:00 start, which is itself the start of a day shift
// (see the ShiftStart cases below), so the ranges the tests choose cover exactly the minutes they
// name.
const QDateTime kShiftStart(QDate(2025, 6, 1), QTime(8, 0));

// A record of an 8 × 6 panel at `minute` past the shift's start.
RecordRow Record(std::int64_t counter, int minute, const std::string& model, const std::string& verdict,
                 std::vector<NodeFailure> failures = {}) {
    // The sample row is only a base: every field the tests read is overwritten below.
    RecordRow row = test::SampleRow(counter, "st");
    // A minute is 60 seconds past the start, so minute 10 is 08:10, 600 s on.
    row.recordedAt = kShiftStart.addSecs(60 * minute).toSecsSinceEpoch();
    row.model = model;
    row.verdict = verdict;
    // Records count as settled unless a test clears this, as the unsettled product in FillShift
    // and the drift test do.
    row.settled = true;
    row.xCount = 8;
    row.yCount = 6;
    // 48 readings, one per node of the 8 × 6 grid, laid out as y * 8 + x (the drift test writes X2
    // Y1 at index 1 * 8 + 2 = 10).
    row.readings.assign(48, 30000);
    row.failures = std::move(failures);
    return row;
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

class YieldWindowTest : public ::testing::Test {
  protected:
    // An ASSERT inside this void helper leaves only the helper, so the test goes on after a failed
    // insert. Called with no rows, it gives the empty-database case, unlike the test that never
    // fills at all.
    void Fill(const std::vector<RecordRow>& rows) {
        RecordDatabase db = RecordDatabase::Sqlite(file);
        ASSERT_TRUE(db.Open()) << db.LastError();
        for (const RecordRow& row : rows) ASSERT_TRUE(db.Insert(row)) << db.LastError();
    }

    // The shift of the known records: two models, three failing panels, node X2/Y1 twice, and a
    // product taken away unsettled whose frame's nodes do not count.
    void FillShift() {
        // Minute 3, model A, failing at X1 Y1, X2 Y1 and X3 Y3. None of these may colour the map
        // or add to the cause counts, yet the record still counts among the records and the failed
        // ones.
        RecordRow unsettled = Record(7, 3, "A", "FAIL", {{1, 1, "low"}, {2, 1, "low"}, {3, 3, "low"}});
        unsettled.settled = false;
        // Seven records between minutes 0 and 10: A passes at 0 and 1, fails at 2, 3 and 3
        // (unsettled), B passes at 9 and fails at 10. X2 Y1 fails in records 3 and 4 only.
        Fill({Record(1, 0, "A", "PASS"), Record(2, 1, "A", "PASS"), Record(3, 2, "A", "FAIL", {{2, 1, "low"}}),
              Record(4, 3, "A", "FAIL", {{2, 1, "low"}, {5, 3, "high"}}), unsettled, Record(5, 9, "B", "PASS"),
              Record(6, 10, "B", "FAIL", {{0, 0, "adjacent"}})});
    }

    // Replaces any earlier window, whose query is by then answered. The first span is this shift,
    // and the wait is for that first answer.
    void Open() {
        window = std::make_unique<YieldWindow>(file);
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(WaitFor([&] { return !window->Querying(); })) << "an answer";
    }

    // The span as a range of the edits' minutes, then waits for its figures.
    void ChooseRange(const QDateTime& since, const QDateTime& until) {
        // The span box's items are in YieldSpan's order, as the cast assumes.
        Child<QComboBox>("span")->setCurrentIndex(static_cast<int>(YieldSpan::Range));
        Child<QDateTimeEdit>("since")->setDateTime(since);
        Child<QDateTimeEdit>("until")->setDateTime(until);
        // Both edits may each ask a question, and only one wait follows. It relies on the latest
        // question being the one finally answered, as the queued-questions test checks.
        ASSERT_TRUE(WaitFor([&] { return !window->Querying(); }));
    }

    void ChooseModel(const QString& model) {
        auto* models = Child<QComboBox>("model");
        // The model box is filled from the answer's models, so a model absent from the span's
        // records is not found and the helper fails.
        const int at = models->findText(model);
        ASSERT_GE(at, 0) << qPrintable(model);
        models->setCurrentIndex(at);
        ASSERT_TRUE(WaitFor([&] { return !window->Querying(); }));
    }

    template <typename T>
    T* Child(const char* name) const {
        T* child = window->findChild<T*>(QString::fromUtf8(name));
        // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Figure(const char* name) const { return Child<QLabel>(name)->text(); }
    QString Status() const { return Child<QLabel>("status")->text(); }

    // Declared before `file`, which is initialised from folder.path(). Members are constructed in
    // declaration order, so swapping them would read an unconstructed folder.
    test::TempFolder folder;
    std::filesystem::path file = folder.path() / "records.sqlite";
    // Declared last so it is destroyed first, closing the window before the temporary folder is
    // removed.
    std::unique_ptr<YieldWindow> window;
};

TEST_F(YieldWindowTest, ShowsTheFiguresCausesAndFailureMapOfTheRecords) {
    FillShift();
    Open();
    ChooseRange(kShiftStart, kShiftStart.addSecs(3600));
    // All seven, the unsettled one included. Of these, 3 passed and 4 failed (records 3, 4, 6 and
    // the unsettled 7).
    EXPECT_EQ(Figure("records"), "7");
    EXPECT_EQ(Figure("passed"), "3");
    EXPECT_EQ(Figure("failed"), "4");
    EXPECT_EQ(Figure("unsettled"), "1");
    // 3 / 7 = 42.857… shown with one decimal as 42.9.
    EXPECT_EQ(Figure("firstPassYield"), Utf8("42.9 %（3 / 7）"));
    EXPECT_EQ(Figure("panelsPerHour"), "36.0");  // 6 panels after the first in 10 minutes

    auto* causes = Child<QTableWidget>("causes");
    // Three causes, counted over settled records only. "low" is 2 (records 3 and 4 at X2 Y1), not
    // the 5 it would be with the unsettled product's three.
    ASSERT_EQ(causes->rowCount(), 3);
    const std::vector<std::pair<const char*, const char*>> expected{
        {"相邻点数据比较", "1"}, {"高于阈值上限", "1"}, {"低于阈值下限", "2"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(causes->item(row, 0)->text(), Utf8(expected[static_cast<std::size_t>(row)].first));
        EXPECT_EQ(causes->item(row, 1)->text(), expected[static_cast<std::size_t>(row)].second);
    }

    // The node that failed most is red, the others lighter, a node that never failed white.
    const NodeMapWidget& map = window->FailureMap();
    const auto heat = [](std::int64_t failures) {
        // The second argument, 2, is the highest failure count of any node (X2 Y1), against which
        // each count is shaded.
        const HeatColour c = FailureHeat(failures, 2);
        return QColor(c.red, c.green, c.blue);
    };
    EXPECT_EQ(map.CellColour(2, 1), heat(2));
    EXPECT_EQ(map.CellColour(5, 3), heat(1));
    EXPECT_EQ(map.CellColour(0, 0), heat(1));
    EXPECT_EQ(map.CellColour(1, 1), QColor(Qt::white)) << "failed on the unsettled product only";
    EXPECT_NE(heat(2), heat(1));

    auto* models = Child<QComboBox>("model");
    // Three items: the every-model entry (the only one in an empty database) followed by A and B.
    ASSERT_EQ(models->count(), 3);
    EXPECT_EQ(models->itemText(1), "A");
    EXPECT_EQ(models->itemText(2), "B");
}

TEST_F(YieldWindowTest, HoveringANodeTellsItsPlaceAndCount) {
    FillShift();
    Open();
    ChooseRange(kShiftStart, kShiftStart.addSecs(3600));
    NodeMapWidget& map = window->FailureMap();
    // Showing the tab lays the map out; until then its cells may have empty rectangles, hence the
    // wait.
    Child<QTabWidget>("views")->setCurrentWidget(&map);
    ASSERT_TRUE(WaitFor([&] { return !map.CellRect(2, 1).isEmpty(); }));
    // Laid out as the station's grid: X lines down, Y lines across.
    EXPECT_GT(map.CellRect(1, 0).top(), map.CellRect(0, 0).top());
    EXPECT_EQ(map.CellRect(1, 0).left(), map.CellRect(0, 0).left());
    EXPECT_GT(map.CellRect(0, 1).left(), map.CellRect(0, 0).left());
    struct Case {
        int x, y;
        const char* says;
    };
    // X7 Y5 is the grid's last node and never failed, so a zero count is still named.
    for (const Case& c : {Case{2, 1, "X2 Y1：失败 2 次"}, Case{5, 3, "X5 Y3：失败 1 次"}, Case{7, 5, "X7 Y5：失败 0 次"}}) {
        SCOPED_TRACE(c.says);
        const QPointF at = map.CellRect(c.x, c.y).center();
        QMouseEvent move(QEvent::MouseMove, at, map.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&map, &move);
        EXPECT_EQ(map.HoverText(), Utf8(c.says));
        EXPECT_EQ(Child<QLabel>("hover")->text(), Utf8(c.says)) << "the window's information line";
    }
    // (1, 1) is taken to lie outside every cell, so the hover text clears.
    QMouseEvent outside(QEvent::MouseMove, QPointF(1, 1), map.mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &outside);
    EXPECT_TRUE(map.HoverText().isEmpty()) << "no node under the mouse";
}

// Node X2/Y1 reads 2000 lower two hours on; a product taken away unsettled (an empty fixture's
// frame) moves nothing.
TEST_F(YieldWindowTest, TheDriftViewShowsHowEachNodeMovedFromTheFirstToTheLastHour) {
    RecordRow early = Record(1, 0, "A", "PASS");
    RecordRow late = Record(2, 120, "A", "PASS");
    // Index 1 * 8 + 2 is X2 Y1: 2000 below the early 30000, two hours later.
    late.readings[1 * 8 + 2] = 28000;
    RecordRow away = Record(3, 121, "A", "FAIL");
    away.settled = false;
    // Readings of 3000 would pull any mean far down if this unsettled frame were counted.
    away.readings.assign(away.readings.size(), 3000);
    Fill({early, late, away});
    Open();
    // Three hours, so minutes 0, 120 and 121 all fall in the span.
    ChooseRange(kShiftStart, kShiftStart.addSecs(3 * 3600));
    NodeMapWidget& map = window->DriftMap();
    Child<QTabWidget>("views")->setCurrentWidget(&map);
    ASSERT_TRUE(WaitFor([&] { return !map.CellRect(2, 1).isEmpty(); }));
    // First-hour mean 30000 (early only), last-hour mean 28000 (late only, the unsettled frame
    // left out): drift -2000. The 2000 is the largest drift on the map.
    const HeatColour fell = DriftHeat(-2000, 2000);
    EXPECT_EQ(map.CellColour(2, 1), QColor(fell.red, fell.green, fell.blue));
    // Early and late both read 30000 at X0 Y0, so drift 0 gives white, although the unsettled
    // frame read 3000 there.
    EXPECT_EQ(map.CellColour(0, 0), QColor(Qt::white)) << "no drift, whatever the unsettled frame read";
    const QPointF at = map.CellRect(2, 1).center();
    QMouseEvent move(QEvent::MouseMove, at, map.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
    EXPECT_EQ(map.HoverText(), Utf8("X2 Y1：漂移 -2000（首小时均值 30000 → 末小时均值 28000，2 个读数）"));
    EXPECT_EQ(Child<QLabel>("hover")->text(), map.HoverText());
}

TEST_F(YieldWindowTest, TheChosenSpanAndModelChangeTheFigures) {
    FillShift();
    Open();
    ChooseRange(kShiftStart, kShiftStart.addSecs(3600));
    ChooseModel("B");
    // Model B has records 5 (pass) and 6 (fail), two in all with one failed.
    EXPECT_EQ(Figure("records"), "2");
    EXPECT_EQ(Figure("failed"), "1");
    EXPECT_EQ(window->FailureMap().CellColour(2, 1), QColor(Qt::white)) << "model A's node";
    ChooseModel(Utf8("全部型号"));
    // 08:00 to 08:03 takes the records at minutes 0, 1, 2 and both at 3: five, one of them
    // unsettled. The span's last minute is included.
    ChooseRange(kShiftStart, kShiftStart.addSecs(3 * 60));  // the minute 08:03 belongs to the span
    EXPECT_EQ(Figure("records"), "5");
    EXPECT_EQ(Figure("unsettled"), "1");
    // 09:00 to 10:00 holds none of the shift's records, which end at 08:10.
    ChooseRange(kShiftStart.addSecs(3600), kShiftStart.addSecs(7200));
    EXPECT_EQ(Figure("records"), "0");
}

TEST_F(YieldWindowTest, TodayAndThisShiftCountTheirOwnRecordsOnly) {
    const QDateTime now = QDateTime::currentDateTime();
    RecordRow recent = Record(1, 0, "A", "PASS");
    // No earlier than this shift's start and at most a minute ago, so the record lies in this
    // shift.
    recent.recordedAt = std::max(ShiftStart(now), now.addSecs(-60)).toSecsSinceEpoch();
    RecordRow yesterday = Record(2, 0, "A", "FAIL", {{1, 1, "low"}});
    // One hour before today's midnight, so outside today.
    yesterday.recordedAt = DayStart(now).addSecs(-3600).toSecsSinceEpoch();
    Fill({recent, yesterday});
    Open();  // this shift is the first choice
    EXPECT_EQ(Figure("records"), "1");
    EXPECT_EQ(Child<QDateTimeEdit>("since")->dateTime(), ShiftStart(now));
    // For a fixed span the edit shows where the span begins but is disabled.
    EXPECT_FALSE(Child<QDateTimeEdit>("since")->isEnabled()) << "shown, not edited";
    Child<QComboBox>("span")->setCurrentIndex(static_cast<int>(YieldSpan::Today));
    ASSERT_TRUE(WaitFor([&] { return !window->Querying(); }));
    EXPECT_EQ(Figure("records"), "1");
    EXPECT_EQ(Child<QDateTimeEdit>("since")->dateTime(), DayStart(now));
}

// Questions asked faster than they are answered: each answer is of the latest question asked
// before its query began, the last question is always answered, and the end waits for a query.
TEST_F(YieldWindowTest, QuestionsAskedFasterThanAnsweredGetTheLatestAnswered) {
    FillShift();
    std::mutex mutex;
    // Filled by the callback and read by the test, both under `mutex`.
    std::vector<YieldQueries::Answer> answers;
    std::uint64_t last = 0;
    {
        YieldQueries queries(file, [&](const YieldQueries::Answer& answer) {
            std::lock_guard lock(mutex);
            answers.push_back(answer);
        });
        // Eleven questions widening the span a minute at a time. `last` keeps the id of the
        // eleventh, which spans minutes 0 to 10 and so the whole shift.
        for (int minute = 0; minute <= 10; ++minute)
            last = queries.Ask({kShiftStart.toSecsSinceEpoch(), kShiftStart.addSecs(60 * minute).toSecsSinceEpoch(), ""});
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard lock(mutex);
            return !answers.empty() && answers.back().question == last;
        }));
        // Asked just before `queries` is destroyed at the closing brace, so its destruction meets
        // a question still out.
        queries.Ask({});  // left to the end
    }
    std::lock_guard lock(mutex);
    // Twelve questions were asked, and a question overtaken before its query began gets no answer,
    // so there are at most twelve answers.
    EXPECT_LE(answers.size(), 12U);
    // Answers arrive in the order of their question ids, strictly rising.
    for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_GT(answers[i].question, answers[i - 1].question);
    const auto& latest = std::find_if(answers.begin(), answers.end(), [&](const auto& a) { return a.question == last; });
    ASSERT_NE(latest, answers.end());
    ASSERT_TRUE(latest->figures) << latest->error;
    EXPECT_EQ(latest->figures->records, 7) << "the span of the last question: the whole shift";
    // Models of the answered span, A and B.
    EXPECT_EQ(latest->models, (std::vector<std::string>{"A", "B"}));
}

TEST(YieldSpans, AShiftStartsAtEightOrTwentyHours) {
    const QDate day(2025, 6, 2);
    struct Case {
        QTime now;
        QDateTime start;
    };
    // Shifts begin at 08:00 and 20:00. A time before 08:00 belongs to the shift that began at
    // 20:00 the day before: 07:59:59 maps there, 08:00 to the same day's morning shift.
    for (const Case& c : {Case{QTime(0, 0), QDateTime(day.addDays(-1), QTime(20, 0))},
                          Case{QTime(7, 59, 59), QDateTime(day.addDays(-1), QTime(20, 0))},
                          Case{QTime(8, 0), QDateTime(day, QTime(8, 0))},
                          Case{QTime(19, 59, 59), QDateTime(day, QTime(8, 0))},
                          Case{QTime(20, 0), QDateTime(day, QTime(20, 0))},
                          Case{QTime(23, 59, 59), QDateTime(day, QTime(20, 0))}}) {
        SCOPED_TRACE(qPrintable(c.now.toString()));
        EXPECT_EQ(ShiftStart(QDateTime(day, c.now)), c.start);
    }
    EXPECT_EQ(DayStart(QDateTime(day, QTime(13, 5))), QDateTime(day, QTime(0, 0)));
}

TEST_F(YieldWindowTest, AnEmptyDatabaseShowsZerosAndSaysSo) {
    Fill({});
    Open();
    EXPECT_EQ(Figure("records"), "0");
    // With no records the yield is shown as 0.0 % of 0 / 0, not as a division by zero.
    EXPECT_EQ(Figure("firstPassYield"), Utf8("0.0 %（0 / 0）"));
    EXPECT_EQ(Figure("panelsPerHour"), "0.0");
    EXPECT_EQ(Child<QTableWidget>("causes")->rowCount(), 0);
    EXPECT_EQ(Status(), Utf8("所选时间范围内没有测试记录"));
    // An empty answer leaves the failure map with no grid at all.
    EXPECT_EQ(window->FailureMap().CurrentMap().xCount, 0);
    EXPECT_EQ(Child<QComboBox>("model")->count(), 1) << "every model, and no other";
}

// Before its first record the station has no file: no records, and the window makes none.
TEST_F(YieldWindowTest, AStationThatRecordedNothingYetHasNoRecordsAndTheWindowMakesNoFile) {
    Open();
    EXPECT_EQ(Figure("records"), "0");
    EXPECT_EQ(Status(), Utf8("所选时间范围内没有测试记录"));
    // Opening and querying a missing database must not create the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(YieldWindowTest, ADatabaseThatCannotBeReadIsNamedWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases{
        {"not a database", [](const std::filesystem::path& f) { std::ofstream(f) << std::string(4096, 'x'); }},
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own subfolder, so the file of one never meets the folder of the
        // other. `file` is reassigned before Open so the new window reads this path.
        file = folder.path() / c.name / "records.sqlite";
        std::filesystem::create_directories(file.parent_path());
        c.make(file);
        Open();
        EXPECT_THAT(Status().toStdString(), HasSubstr("无法读取测试记录数据库 " + file.string() + "："));
        // The prefix, its space and the colon are 12 characters, so a length above path + 14 means
        // at least three more characters of reason follow.
        EXPECT_GT(Status().size(), static_cast<qsizetype>(file.string().size()) + 14) << "with the reason";
        // A dash rather than 0 when the records could not be read.
        EXPECT_EQ(Figure("records"), Utf8("—"));
        // Asked again, it says so again (and does not crash on the connection it could not open).
        Child<QPushButton>("refresh")->click();
        ASSERT_TRUE(WaitFor([&] { return !window->Querying(); }));
        EXPECT_THAT(Status().toStdString(), HasSubstr("无法读取测试记录数据库"));
    }
}

// The 工具 menu opens the window on the station's own database; frames are judged all the while,
// also while a question is out.
TEST(YieldWindowInStation, OpensFromTheToolsMenuWhileTheStationTests) {
    SimulatedWindow w(testing_support::FastScenario());
    ShowConnected(w);
    // The menu entry is found by its object name, the command id as a number.
    QAction* entry = w.window->findChild<QAction*>(QString::number(command::kYieldView));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), Utf8("良率统计(&Y)…"));
    entry->trigger();
    auto* yield = w.window->findChild<YieldWindow*>();
    ASSERT_NE(yield, nullptr);
    EXPECT_TRUE(yield->isVisible());
    // Not modal, so the station window goes on running while it is open.
    EXPECT_FALSE(yield->isModal());
    ASSERT_TRUE(WaitFor([&] { return !yield->Querying(); }));
    auto* status = yield->findChild<QLabel*>(QStringLiteral("status"));
    // The status label's tooltip names the station's own database file.
    EXPECT_EQ(status->toolTip().toStdString(), w.window->Devices()->DatabaseFile().string());
    EXPECT_THAT(status->text().toStdString(), ::testing::Not(HasSubstr("无法读取")));
    // Each refresh asks a new question, and frames must keep coming while it is out.
    for (int i = 0; i < 5; ++i) {
        yield->Refresh();
        EXPECT_TRUE(testing_support::FramesGoOn(w));
    }
    // Triggering again asks the open window again rather than making a second one.
    entry->trigger();  // again: the same window, asked again
    EXPECT_EQ(w.window->findChildren<YieldWindow*>().size(), 1);
    EXPECT_TRUE(WaitFor([&] { return !yield->Querying(); }));
}

}  // namespace
}  // namespace zx
