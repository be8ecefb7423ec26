// A record and its failing nodes in an SQLite file and on a PostgreSQL server: written whole,
// read back the same, kept once when sent again; the SQLite file's forward queue in order.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include "DatabaseTestSupport.h"

namespace zx::test {
namespace {

enum class Kind { SQLite, PostgreSQL };

class RecordDatabaseKinds : public ::testing::TestWithParam<Kind> {
  protected:
    RecordDatabase Make() {
        if (GetParam() == Kind::SQLite) return RecordDatabase::Sqlite(folder.path() / "data" / "records.sqlite");
        return RecordDatabase::Postgres(SharedPostgres().Connection());
    }
    void SetUp() override {
        if (GetParam() == Kind::PostgreSQL) {
            if (!SharedPostgres().Available()) GTEST_SKIP() << SharedPostgres().WhyNot();
            EmptyPostgres();
        }
    }
    TempFolder folder;
};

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

INSTANTIATE_TEST_SUITE_P(Databases, RecordDatabaseKinds, ::testing::Values(Kind::SQLite, Kind::PostgreSQL),
                         [](const auto& param) { return param.param == Kind::SQLite ? "SQLite" : "PostgreSQL"; });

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
