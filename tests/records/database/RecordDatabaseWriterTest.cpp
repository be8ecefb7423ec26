// The writer between the record log and the databases: rows reach the station's file and the
// line's server without the sender waiting, survive a file that cannot be written and a server
// that goes away, and are never lost without a word.
#include <gtest/gtest.h>

#include <thread>

#include "DatabaseTestSupport.h"
#include "records/RecordTestSupport.h"
#include "records/database/NodeStatistics.h"
#include "records/database/RecordDatabaseWriter.h"

namespace zx::test {
namespace {

using namespace std::chrono_literals;

// Checks the condition every 5 ms and gives false once the deadline passes. The condition is
// always checked at least once, even with a zero timeout.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Takes a copy that it opens itself and gives -1 when the open fails. This keeps a database that
// cannot be read apart from an empty table.
std::int64_t CountIn(RecordDatabase db, const QString& table) {
    if (!db.Open()) return -1;
    return Count(db, table);
}

// Each test gets its own temporary folder and file. folder is declared before file because file is
// built from folder's path.
class DatabaseWriterTest : public ::testing::Test {
  protected:
    // With no server set, the writer writes only the file. Retry delays of 20 ms and 100 ms allow
    // several retries within the 300 ms waits below.
    RecordDatabaseWriter::Target Local(const std::filesystem::path& localFile) const {
        RecordDatabaseWriter::Target target;
        target.localFile = localFile;
        target.station = "station-A";
        target.firstRetry = 20ms;
        target.retryLimit = 100ms;
        return target;
    }
    TempFolder folder;
    std::filesystem::path file = folder.path() / "records.sqlite";
    RecordingEvents events;
};

// Rows carry the station "ignored", but Load finds them under "station-A", so the target's station
// is the one stored.
TEST_F(DatabaseWriterTest, RowsFromSeveralThreadsAllReachTheFileUnderTheStationsName) {
    {
        RecordDatabaseWriter writer(Local(file), &events);
        std::thread other([&] {
            for (int n = 0; n < 20; ++n) writer.Submit(SampleRow(100 + n, "ignored"));
        });
        for (int n = 0; n < 20; ++n) writer.Submit(SampleRow(n, "ignored"));
        other.join();
        // Inside the scope, so the writer is still alive while the wait runs.
        ASSERT_TRUE(writer.WaitUntilSent(10s));
    }
    RecordDatabase db = RecordDatabase::Sqlite(file);
    ASSERT_TRUE(db.Open());
    EXPECT_EQ(Count(db, "test_records"), 40);
    EXPECT_TRUE(db.Load("station-A", 105, SampleRow(105).recordedAt));
    EXPECT_EQ(Count(db, "forward_queue"), 0);  // no server: nothing waits for one
    EXPECT_TRUE(events.All().empty());
}

TEST_F(DatabaseWriterTest, AFileThatCannotBeWrittenIsToldOnceAndGetsItsRowsWhenItCanAgain) {
    // A plain file named like the folder the database needs makes opening fail.
    WriteBytes(folder.path() / "plain", "x");
    const std::filesystem::path blocked = folder.path() / "plain" / "records.sqlite";
    RecordDatabaseWriter writer(Local(blocked), &events);
    for (int n = 0; n < 3; ++n) writer.Submit(SampleRow(n));
    ASSERT_TRUE(WaitFor([&] { return !events.Named("error").empty(); }));
    // Retries run during these 300 ms, yet the check below still finds one error.
    EXPECT_FALSE(writer.WaitUntilSent(300ms));  // several retries meanwhile
    ASSERT_EQ(events.Named("error").size(), 1u);
    const nlohmann::json error = events.Named("error")[0];
    EXPECT_EQ(error["source"], "database");
    EXPECT_EQ(error["path"], blocked.string());
    EXPECT_NE(error["message"].get<std::string>().find(blocked.string()), std::string::npos);

    // Once the blocking file is gone, the next retry can create the folder and write all three
    // rows.
    std::filesystem::remove(folder.path() / "plain");
    ASSERT_TRUE(writer.WaitUntilSent(10s));
    EXPECT_EQ(CountIn(RecordDatabase::Sqlite(blocked), "test_records"), 3);
    // One database event follows the recovery, and no second error is reported.
    ASSERT_EQ(events.Named("database").size(), 1u);
    EXPECT_EQ(events.Named("error").size(), 1u);
}

TEST_F(DatabaseWriterTest, RowsThatNeverReachedTheFileAreToldAtTheEnd) {
    WriteBytes(folder.path() / "plain", "x");
    {
        RecordDatabaseWriter writer(Local(folder.path() / "plain" / "records.sqlite"), &events);
        writer.Submit(SampleRow(1));
        writer.Submit(SampleRow(2));
        // Waiting for the first error before the writer is destroyed means destruction adds the
        // second error. That error must name the two unwritten rows.
        ASSERT_TRUE(WaitFor([&] { return !events.Named("error").empty(); }));
    }
    const auto errors = events.Named("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1]["message"].get<std::string>().find("2 条测试记录只在记录文件中"), std::string::npos);
}

class LineServerTest : public DatabaseWriterTest {
  protected:
    // Tests are skipped when no server could be made. EmptyPostgres gives each test a server with
    // no rows, so counts start at zero.
    void SetUp() override {
        if (!SharedPostgres().Available()) GTEST_SKIP() << SharedPostgres().WhyNot();
        EmptyPostgres();
    }
    void TearDown() override {
        // A test may leave the server killed. The result of Start is not checked here.
        if (SharedPostgres().Available()) SharedPostgres().Start();  // whatever a test left it as
    }
    RecordDatabaseWriter::Target WithServer() const {
        RecordDatabaseWriter::Target target = Local(file);
        target.server = SharedPostgres().Connection();
        return target;
    }
    // Opens a new connection on each call, so it works again once the server is back.
    std::int64_t OnServer() { return CountIn(RecordDatabase::Postgres(SharedPostgres().Connection()), "test_records"); }
};

TEST_F(LineServerTest, AServerThatGoesAwayGetsEveryRowInOrderWhenItIsBack) {
    RecordDatabaseWriter writer(WithServer(), &events);
    for (int n = 0; n < 5; ++n) writer.Submit(SampleRow(n));
    ASSERT_TRUE(writer.WaitUntilSent(20s));
    EXPECT_EQ(OnServer(), 5);

    // Rows 5 to 9 cannot reach the server, so they wait in the file's forward queue.
    ASSERT_TRUE(SharedPostgres().Kill());
    for (int n = 5; n < 10; ++n) writer.Submit(SampleRow(n));
    ASSERT_TRUE(WaitFor([&] { return !events.Named("error").empty(); }, 20s));
    EXPECT_FALSE(writer.WaitUntilSent(300ms));
    EXPECT_EQ(CountIn(RecordDatabase::Sqlite(file), "forward_queue"), 5);  // waiting in the file

    ASSERT_TRUE(SharedPostgres().Start());
    // After the restart the writer empties the queue without any further Submit.
    ASSERT_TRUE(writer.WaitUntilSent(20s));
    EXPECT_EQ(OnServer(), 10);
    const auto errors = events.Named("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["source"], "database");
    // A server error has no path field, unlike the file error.
    EXPECT_FALSE(errors[0].contains("path"));
    EXPECT_EQ(events.Named("database").size(), 1u);
    EXPECT_EQ(CountIn(RecordDatabase::Sqlite(file), "forward_queue"), 0);
}

// The limits each node was judged against wait with the record in the file's queue.
TEST_F(LineServerTest, TheServersNodeStatisticsAreTheFilesWithTheirLimits) {
    {
        RecordDatabaseWriter writer(WithServer(), &events);
        for (int n = 0; n < 4; ++n) {
            RecordRow row = SampleRow(n);
            row.settled = true;  // an unsettled product's frame adds no readings
            row.readings[0] += n;
            // For node 0, 28000 - n gives 27997 on the last record. Node 1 gets a lower limit of
            // -5 and no upper limit.
            row.limits.assign(row.readings.size(), NodeLimits{true, 19000, 28000 - n});
            row.limits[1] = {true, -5, std::nullopt};
            writer.Submit(row);
        }
        ASSERT_TRUE(writer.WaitUntilSent(20s));
    }
    const ShiftSpan span{SampleRow(0).recordedAt, SampleRow(3).recordedAt, ""};
    std::string error;
    RecordDatabase local = RecordDatabase::Sqlite(file);
    const auto inFile = QueryNodeStatistics(local, span, error);
    ASSERT_TRUE(inFile) << error;
    RecordDatabase server = RecordDatabase::Postgres(SharedPostgres().Connection());
    const auto onServer = QueryNodeStatistics(server, span, error);
    ASSERT_TRUE(onServer) << error;
    ASSERT_EQ(inFile->size(), 5u);  // SampleRow's X1/Y1 reads 0
    ASSERT_EQ(onServer->size(), inFile->size());
    for (std::size_t i = 0; i < inFile->size(); ++i) {
        // Each node appears once in each of the four records.
        EXPECT_EQ((*onServer)[i].n, 4);
        EXPECT_DOUBLE_EQ((*onServer)[i].mean, (*inFile)[i].mean);
        EXPECT_EQ((*onServer)[i].lower, (*inFile)[i].lower);
        EXPECT_EQ((*onServer)[i].upper, (*inFile)[i].upper);
    }
    // The upper limit reported is the last record's (n = 3), not the loosest one.
    EXPECT_EQ((*onServer)[0].upper, 28000 - 3);  // the last record's
    EXPECT_EQ((*onServer)[1].lower, -5);
    EXPECT_FALSE((*onServer)[1].upper);
}

TEST_F(LineServerTest, RowsLeftInTheFileAreSentByTheNextRun) {
    // The server is down before the writer starts, so all three rows stay queued in the file when
    // the writer is destroyed.
    ASSERT_TRUE(SharedPostgres().Kill());
    {
        RecordDatabaseWriter writer(WithServer(), &events);
        for (int n = 0; n < 3; ++n) writer.Submit(SampleRow(n));
        ASSERT_TRUE(WaitFor([&] { return !events.Named("error").empty(); }, 20s));
    }
    EXPECT_EQ(CountIn(RecordDatabase::Sqlite(file), "forward_queue"), 3);
    ASSERT_TRUE(SharedPostgres().Start());
    // A new writer with no events sends the rows left in the file by itself, with no Submit at
    // all.
    RecordDatabaseWriter next(WithServer(), nullptr);
    ASSERT_TRUE(next.WaitUntilSent(20s));
    EXPECT_EQ(OnServer(), 3);
}

}  // namespace
}  // namespace zx::test
