// A record and its failing nodes in an SQLite file and on a PostgreSQL server: written whole,
// read back the same, kept once when sent again; the SQLite file's forward queue in order.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include "DatabaseTestSupport.h"
#include "records/database/ShiftFigures.h"

namespace zx::test {
namespace {

class RecordDatabaseKinds : public OnEachDatabase {};

TEST_P(RecordDatabaseKinds, ARecordReadsBackAsWrittenAndASecondSendKeepsOne) {
    RecordDatabase db = Make();
    ASSERT_TRUE(db.Open()) << db.LastError();
    const RecordRow row = SampleRow(41);
    ASSERT_TRUE(db.Insert(row)) << db.LastError();
    ASSERT_TRUE(db.Insert(row)) << db.LastError();  // a re-send after a lost answer
    EXPECT_EQ(Count(db, "test_records"), 1);
    EXPECT_EQ(Count(db, "node_failures"), 2);
    const std::optional<RecordRow> back = db.Load(row.station, row.counter, row.recordedAt);
    ASSERT_TRUE(back) << db.LastError();
    EXPECT_EQ(*back, row);

    // The same number at another time, or from another station, is another record.
    RecordRow later = row;
    later.recordedAt += 3600;
    RecordRow elsewhere = SampleRow(41, "line-1-station-3");
    ASSERT_TRUE(db.Insert(later));
    ASSERT_TRUE(db.Insert(elsewhere));
    EXPECT_EQ(Count(db, "test_records"), 3);
}

TEST_P(RecordDatabaseKinds, OpeningAgainKeepsTheRecordsAndTheTables) {
    {
        RecordDatabase db = Make();
        ASSERT_TRUE(db.Open()) << db.LastError();
        ASSERT_TRUE(db.Insert(SampleRow(1)));
    }
    RecordDatabase db = Make();
    ASSERT_TRUE(db.Open()) << db.LastError();
    EXPECT_EQ(Count(db, "test_records"), 1);
    EXPECT_EQ(Count(db, "schema_version"), 1);
}

// A panel that failed and passed its retest, a good one, an unsettled one without a code, and one
// of another model.
TEST_P(RecordDatabaseKinds, CountsTheFiguresOfASpanInTheDatabase) {
    RecordDatabase db = Make();
    ASSERT_TRUE(db.Open()) << db.LastError();
    const auto add = [&db](std::int64_t counter, std::int64_t at, const std::string& code, const std::string& verdict,
                           std::vector<NodeFailure> failures, bool settled = true,
                           const std::string& model = "RU-VIR888") {
        RecordRow row = SampleRow(counter);
        row.recordedAt = at;
        row.scanner = code;
        row.verdict = verdict;
        row.failures = std::move(failures);
        row.settled = settled;
        row.model = model;
        ASSERT_TRUE(db.Insert(row)) << db.LastError();
    };
    add(1, 1000, "A", "FAIL", {{2, 1, "adjacent"}, {2, 1, "low"}});
    add(2, 1500, "B", "PASS", {});
    add(3, 2000, "A", "PASS", {});
    add(4, 2500, "C", "PASS", {}, true, "OTHER");
    add(5, 4600, "", "FAIL", {{0, 0, "short"}, {1, 0, "short"}});
    // Taken away unsettled: its frame (of the empty fixture, say) tells nothing of nodes or causes.
    add(6, 4600, "", "FAIL", {{1, 1, "low"}}, false);

    std::string error;
    const auto all = QueryShiftFigures(db, {0, 10000, ""}, error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->records, 6);
    EXPECT_EQ(all->passed, 3);
    EXPECT_EQ(all->unsettled, 1);
    EXPECT_EQ(all->firstTests, 5);  // A's retest is not a first test
    EXPECT_EQ(all->firstPassed, 2);
    EXPECT_DOUBLE_EQ(all->FirstPassYield(), 0.4);
    EXPECT_DOUBLE_EQ(all->PanelsPerHour(), 5 * 3600.0 / 3600.0);
    EXPECT_EQ(all->xCount, 3);
    EXPECT_EQ(all->yCount, 2);
    ASSERT_EQ(all->causes.size(), 3u);
    EXPECT_EQ(all->causes[0].cause, "adjacent");
    EXPECT_EQ(all->causes[2].cause, "short");
    EXPECT_EQ(all->causes[2].panels, 1);  // two shorted nodes of one panel
    EXPECT_EQ(all->causes[1].cause, "low");
    EXPECT_EQ(all->causes[1].panels, 1);  // not the unsettled one's
    ASSERT_EQ(all->nodes.size(), 3u);
    EXPECT_EQ(all->nodes[2].x, 2);  // one panel each: by Y, then X
    EXPECT_EQ(all->nodes[2].y, 1);
    EXPECT_EQ(all->nodes[2].panels, 1);  // failed two ways, one panel

    const auto model = QueryShiftFigures(db, {0, 10000, "OTHER"}, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->records, 1);
    EXPECT_TRUE(model->nodes.empty());

    const auto early = QueryShiftFigures(db, {1000, 1999, ""}, error);
    ASSERT_TRUE(early) << error;
    EXPECT_EQ(early->records, 2);
    EXPECT_EQ(early->causes.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordDatabaseKinds, ::testing::Values(Kind::SQLite, Kind::PostgreSQL), KindName);

TEST(RecordDatabaseQueue, GivesTheQueuedRecordsOldestFirst) {
    TempFolder folder;
    RecordDatabase db = RecordDatabase::Sqlite(folder.path() / "records.sqlite");
    ASSERT_TRUE(db.Open()) << db.LastError();
    for (std::int64_t n : {7, 3, 9}) ASSERT_TRUE(db.Insert(SampleRow(n), true));
    ASSERT_TRUE(db.Insert(SampleRow(3), true));  // already there: not queued twice
    EXPECT_EQ(db.QueuedCount(), 3);
    for (std::int64_t n : {7, 3, 9}) {
        const std::optional<RecordDatabase::Queued> next = db.NextQueued();
        ASSERT_TRUE(next) << db.LastError();
        EXPECT_EQ(next->row, SampleRow(n));
        ASSERT_TRUE(db.Dequeue(next->seq));
    }
    EXPECT_FALSE(db.NextQueued());
    EXPECT_TRUE(db.LastError().empty());
}

TEST(RecordDatabaseFile, AFolderThatCannotBeMadeIsAFailureWithItsReason) {
    TempFolder folder;
    WriteBytes(folder.path() / "plain", "x");
    RecordDatabase db = RecordDatabase::Sqlite(folder.path() / "plain" / "records.sqlite");
    EXPECT_FALSE(db.Open());
    EXPECT_FALSE(db.LastError().empty());
    EXPECT_FALSE(db.Insert(SampleRow(1)));
    // Not an empty queue: a failure (else a forwarder would think everything was sent).
    EXPECT_FALSE(db.NextQueued());
    EXPECT_FALSE(db.LastError().empty());
}

TEST(RecordRowReadings, PackAndUnpackEveryValue) {
    const std::vector<std::int32_t> readings{0, 1, -1, 30000, 2147483647, -2147483647 - 1};
    const std::string packed = PackReadings(readings);
    EXPECT_EQ(packed.size(), 24u);
    EXPECT_EQ(packed.substr(4, 4), std::string("\x01\x00\x00\x00", 4));  // little-endian
    EXPECT_EQ(UnpackReadings(packed), readings);
    EXPECT_TRUE(UnpackReadings("abc").empty());
}

}  // namespace
}  // namespace zx::test
