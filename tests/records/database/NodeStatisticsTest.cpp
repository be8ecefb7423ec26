// Each node's reading statistics in an SQLite file and on a PostgreSQL server: the database's
// sums over the hourly table against the same figures computed here from the same records, a
// record sent twice counted once, drift and capability index, and a database of the first
// version (no statistics table) taken over with its records.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <map>

#include "DatabaseTestSupport.h"
#include "records/database/NodeHourStats.h"
#include "records/database/NodeStatistics.h"
#include "records/database/ShiftFigures.h"

namespace zx::test {
namespace {

constexpr std::int64_t kHour0 = 1700002800;  // the start of an hour

// Five hours of a 3 × 2 panel on two stations, two models. Node 0 has both thresholds (tighter on
// station s2), node 1 a lower limit only, node 2 an upper limit only, node 3 none (the adjacent
// test alone), node 4 is untested, node 5 sometimes reads 0 (exempt). Every node drifts its own
// way, with noise. Each hour a product is taken away unsettled on each station.
std::vector<RecordRow> Shift() {
    std::vector<RecordRow> rows;
    std::vector<RecordRow> unsettled;  // last: the first rows of the shift are settled
    std::uint32_t noise = 12345;
    const auto next = [&noise] {
        noise = noise * 1103515245u + 12345u;
        return static_cast<std::int32_t>((noise >> 16) % 81) - 40;
    };
    std::int64_t counter = 0;
    for (int hour = 0; hour < 5; ++hour)
        for (int k = 0; k < 6; ++k)
            for (const std::string station : {"s1", "s2"}) {
                RecordRow row = SampleRow(counter++, station);
                row.recordedAt = kHour0 + hour * 3600 + k * 500 + (station == "s2" ? 7 : 0);
                row.model = k % 3 == 2 ? "M2" : "M1";
                row.readings.clear();
                for (int node = 0; node < 6; ++node)
                    row.readings.push_back(20000 + 500 * node + (node - 2) * 30 * hour + next());
                if (k % 4 == 1) row.readings[5] = 0;
                const bool s2 = station == "s2";
                row.limits = {{true, s2 ? 19500 : 19000, s2 ? 27000 : 28000},
                              {true, 19000, std::nullopt},
                              {true, std::nullopt, 28000},
                              {true, std::nullopt, std::nullopt},
                              {false, 19000, 28000},
                              {true, 19000, 28000}};
                row.settled = true;
                rows.push_back(row);
                if (k == 0) {
                    // A product taken away unsettled: its frame (an empty fixture's) is no reading.
                    RecordRow away = row;
                    away.counter = 1000 + counter;
                    away.settled = false;
                    away.readings.assign(away.readings.size(), 3000);
                    unsettled.push_back(away);
                }
            }
    rows.insert(rows.end(), unsettled.begin(), unsettled.end());
    return rows;
}

// What the database should give, computed here from the rows.
std::map<std::pair<int, int>, NodeStatistics> Expected(const std::vector<RecordRow>& rows, const ShiftSpan& span) {
    struct Sums {
        std::int64_t n = 0;
        long double sum = 0;
        long double squares = 0;
        std::map<std::int64_t, std::pair<std::int64_t, long double>> hours;  // hour → n, sum
        std::map<std::int64_t, std::map<std::string, NodeLimits>> limits;   // hour → station → latest
    };
    std::map<std::pair<int, int>, Sums> nodes;
    for (const RecordRow& row : rows) {
        if (!row.settled) continue;  // the frame of a product taken away, not the panel's
        const std::int64_t hour = HourStart(row.recordedAt);
        if (hour <= span.since - 3600 || hour > span.until) continue;
        if (!span.model.empty() && row.model != span.model) continue;
        for (std::size_t i = 0; i < row.readings.size(); ++i) {
            const std::int32_t v = row.readings[i];
            if (v == 0 || !row.limits[i].tested) continue;
            Sums& s = nodes[{static_cast<int>(i) % row.xCount, static_cast<int>(i) / row.xCount}];
            ++s.n;
            s.sum += v;
            s.squares += static_cast<long double>(v) * v;
            ++s.hours[hour].first;
            s.hours[hour].second += v;
            NodeLimits& latest = s.limits[hour][row.station];
            if (row.limits[i].lower) latest.lower = row.limits[i].lower;
            if (row.limits[i].upper) latest.upper = row.limits[i].upper;
        }
    }
    std::map<std::pair<int, int>, NodeStatistics> expected;
    for (const auto& [node, s] : nodes) {
        NodeStatistics e;
        e.x = node.first;
        e.y = node.second;
        e.n = s.n;
        e.mean = static_cast<double>(s.sum / s.n);
        e.deviation = static_cast<double>(std::sqrt((s.squares - s.sum * s.sum / s.n) / (s.n - 1)));
        const auto& [firstHour, first] = *s.hours.begin();
        const auto& [lastHour, last] = *s.hours.rbegin();
        e.firstHourAt = firstHour;
        e.firstHourMean = static_cast<double>(first.second / first.first);
        e.lastHourAt = lastHour;
        e.lastHourMean = static_cast<double>(last.second / last.first);
        for (const auto& [station, limits] : s.limits.rbegin()->second) {  // the tightest of the last hour
            if (limits.lower) e.lower = std::max(e.lower.value_or(limits.lower.value()), *limits.lower);
            if (limits.upper) e.upper = std::min(e.upper.value_or(limits.upper.value()), *limits.upper);
        }
        e.cpk = CapabilityIndex(e.mean, e.deviation, e.lower, e.upper);
        expected[node] = e;
    }
    return expected;
}

void ExpectSame(const std::vector<NodeStatistics>& got, const std::map<std::pair<int, int>, NodeStatistics>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    auto want = expected.begin();  // by x, then y; the database gives by y, then x
    std::vector<NodeStatistics> byX = got;
    std::sort(byX.begin(), byX.end(), [](const auto& a, const auto& b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
    for (const NodeStatistics& s : byX) {
        const NodeStatistics& e = (want++)->second;
        SCOPED_TRACE("X" + std::to_string(e.x) + " Y" + std::to_string(e.y));
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(s.n, e.n);
        EXPECT_NEAR(s.mean, e.mean, 1e-9 * std::abs(e.mean));
        EXPECT_NEAR(s.deviation, e.deviation, 1e-6 * e.deviation);
        EXPECT_EQ(s.firstHourAt, e.firstHourAt);
        EXPECT_NEAR(s.firstHourMean, e.firstHourMean, 1e-9 * std::abs(e.firstHourMean));
        EXPECT_EQ(s.lastHourAt, e.lastHourAt);
        EXPECT_NEAR(s.lastHourMean, e.lastHourMean, 1e-9 * std::abs(e.lastHourMean));
        EXPECT_EQ(s.lower, e.lower);
        EXPECT_EQ(s.upper, e.upper);
        ASSERT_EQ(s.cpk.has_value(), e.cpk.has_value());
        if (e.cpk) {
            EXPECT_NEAR(*s.cpk, *e.cpk, 1e-6 * std::abs(*e.cpk));
        }
    }
}

class NodeStatisticsKinds : public OnEachDatabase {};

TEST_P(NodeStatisticsKinds, TheDatabasesFiguresAreThoseOfTheRecordsReadings) {
    RecordDatabase db = Make();
    ASSERT_TRUE(db.Open()) << db.LastError();
    const std::vector<RecordRow> rows = Shift();
    for (const RecordRow& row : rows) ASSERT_TRUE(db.Insert(row)) << db.LastError();

    const struct {
        const char* name;
        ShiftSpan span;
    } spans[] = {
        {"the whole shift, every model", {kHour0, kHour0 + 5 * 3600 - 1, ""}},
        {"one model", {kHour0, kHour0 + 5 * 3600 - 1, "M1"}},
        // The hours that overlap the span: from the second hour's middle into the fourth hour.
        {"part of the shift", {kHour0 + 3600 + 1800, kHour0 + 3 * 3600 + 10, "M2"}},
        {"before the shift", {kHour0 - 7200, kHour0 - 1, ""}},
    };
    for (const auto& c : spans) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto got = QueryNodeStatistics(db, c.span, error);
        ASSERT_TRUE(got) << error;
        ExpectSame(*got, Expected(rows, c.span));
    }
    // By Y, then X; the untested node is not there.
    std::string error;
    const auto all = QueryNodeStatistics(db, {kHour0, kHour0 + 5 * 3600, ""}, error);
    ASSERT_TRUE(all) << error;
    ASSERT_EQ(all->size(), 5u);
    EXPECT_EQ(std::pair((*all)[2].x, (*all)[2].y), std::pair(2, 0));
    EXPECT_EQ(std::pair((*all)[3].x, (*all)[3].y), std::pair(0, 1));
    EXPECT_EQ(std::pair((*all)[4].x, (*all)[4].y), std::pair(2, 1));
}

TEST_P(NodeStatisticsKinds, ARecordSentAgainCountsOnce) {
    RecordDatabase db = Make();
    ASSERT_TRUE(db.Open()) << db.LastError();
    std::vector<RecordRow> rows = Shift();
    rows.resize(4);
    for (const RecordRow& row : rows) ASSERT_TRUE(db.Insert(row)) << db.LastError();
    bool added = true;
    ASSERT_TRUE(db.Insert(rows[1], false, &added)) << db.LastError();  // a re-send after a lost answer
    EXPECT_FALSE(added);
    RecordRow imported = rows[2];  // the same record imported from its file: no limits
    imported.limits.clear();
    ASSERT_TRUE(db.Insert(imported)) << db.LastError();
    std::string error;
    const auto got = QueryNodeStatistics(db, {kHour0, kHour0 + 3600, ""}, error);
    ASSERT_TRUE(got) << error;
    ExpectSame(*got, Expected(rows, {kHour0, kHour0 + 3600, ""}));
    EXPECT_EQ(got->front().n, 4);
}

// A node rising by 100 a reading each hour, one falling, one steady.
TEST_P(NodeStatisticsKinds, DriftIsTheLastHoursMeanLessTheFirstHours) {
    RecordDatabase db = Make();
    ASSERT_TRUE(db.Open()) << db.LastError();
    std::int64_t counter = 0;
    for (int hour = 0; hour < 3; ++hour)
        for (int k = 0; k < 3; ++k) {
            RecordRow row = SampleRow(counter++);
            row.recordedAt = kHour0 + hour * 3600 + k * 60;
            row.readings = {20000 + 100 * hour + k, 20000 - 100 * hour + k, 20000 + k, 0, 0, 0};
            ASSERT_TRUE(db.Insert(row)) << db.LastError();
        }
    std::string error;
    const auto got = QueryNodeStatistics(db, {kHour0, kHour0 + 3 * 3600, ""}, error);
    ASSERT_TRUE(got) << error;
    ASSERT_EQ(got->size(), 3u);  // nodes reading 0 are exempt
    EXPECT_DOUBLE_EQ((*got)[0].Drift(), 200.0);
    EXPECT_DOUBLE_EQ((*got)[1].Drift(), -200.0);
    EXPECT_DOUBLE_EQ((*got)[2].Drift(), 0.0);
    EXPECT_EQ((*got)[0].firstHourAt, kHour0);
    EXPECT_EQ((*got)[0].lastHourAt, kHour0 + 2 * 3600);
    EXPECT_DOUBLE_EQ((*got)[0].firstHourMean, 20001.0);
    EXPECT_FALSE((*got)[0].lower);  // a record read from its file carries no limits
    EXPECT_FALSE((*got)[0].cpk);
}

// The tables as the first version made them, with a record, its failing node and (SQLite) its
// place in the forward queue.
void MakeVersionOne(RecordDatabase& db, Kind kind) {
    QSqlDatabase sql = db.Sql();
    ASSERT_TRUE(sql.open()) << sql.lastError().text().toStdString();
    QSqlQuery q(sql);
    const QString blob = kind == Kind::SQLite ? "BLOB" : "BYTEA";
    QStringList statements{
        "CREATE TABLE schema_version (version INTEGER NOT NULL)",
        "INSERT INTO schema_version VALUES (1)",
        "CREATE TABLE test_records (station TEXT NOT NULL, counter BIGINT NOT NULL, recorded_at BIGINT NOT NULL,"
        " local_time TEXT NOT NULL, model TEXT NOT NULL, scanner TEXT NOT NULL, verdict TEXT NOT NULL,"
        " settled SMALLINT NOT NULL, test_mode INTEGER NOT NULL, trigger_code INTEGER NOT NULL,"
        " x_count INTEGER NOT NULL, y_count INTEGER NOT NULL, readings " + blob + " NOT NULL,"
        " PRIMARY KEY (station, counter, recorded_at))",
        "CREATE INDEX test_records_time ON test_records (recorded_at)",
        "CREATE INDEX test_records_scanner ON test_records (scanner, recorded_at)",
        "CREATE TABLE node_failures (station TEXT NOT NULL, counter BIGINT NOT NULL, recorded_at BIGINT NOT NULL,"
        " x INTEGER NOT NULL, y INTEGER NOT NULL, cause TEXT NOT NULL,"
        " PRIMARY KEY (station, counter, recorded_at, x, y, cause))",
        "CREATE INDEX node_failures_time ON node_failures (recorded_at)",
        "INSERT INTO node_failures VALUES ('old', 1, 1000, 2, 1, 'low')",
    };
    if (kind == Kind::SQLite)
        statements << "CREATE TABLE forward_queue (seq INTEGER PRIMARY KEY AUTOINCREMENT, station TEXT NOT NULL,"
                      " counter BIGINT NOT NULL, recorded_at BIGINT NOT NULL)"
                   << "INSERT INTO forward_queue (station, counter, recorded_at) VALUES ('old', 1, 1000)";
    for (const QString& statement : statements) ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
    q.prepare("INSERT INTO test_records VALUES ('old', 1, 1000, '1970-01-01 08:16:40', 'RU-VIR888', 'A', 'FAIL', 1, 1,"
              " 2048, 3, 2, ?)");
    const std::string readings = PackReadings({23000, 23000, 23000, 23000, 23000, 100});
    q.addBindValue(QByteArray(readings.data(), static_cast<qsizetype>(readings.size())));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    sql.close();
}

TEST_P(NodeStatisticsKinds, ADatabaseOfTheFirstVersionIsTakenOverWithItsRecords) {
    std::filesystem::create_directories(folder.path() / "data");
    RecordDatabase db = Make();
    MakeVersionOne(db, GetParam());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db.Open()) << db.LastError();
    QSqlQuery q(db.Sql());
    ASSERT_TRUE(q.exec("SELECT version FROM schema_version") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_FALSE(q.next());

    RecordRow row = SampleRow(2);
    row.recordedAt = 2000;
    row.limits.assign(6, NodeLimits{true, 19000, 28000});
    ASSERT_TRUE(db.Insert(row, GetParam() == Kind::SQLite)) << db.LastError();
    std::string error;
    const auto figures = QueryShiftFigures(db, {0, 5000, ""}, error);
    ASSERT_TRUE(figures) << error;
    EXPECT_EQ(figures->records, 2);  // the old record still counts
    ASSERT_FALSE(figures->nodes.empty());
    EXPECT_EQ(figures->nodes[0].panels, 2);  // X2/Y1 failed on both
    const auto nodes = QueryNodeStatistics(db, {0, 5000, ""}, error);
    ASSERT_TRUE(nodes) << error;
    ASSERT_EQ(nodes->size(), 5u);  // only the new record's: SampleRow's node X1/Y1 reads 0
    EXPECT_EQ(nodes->front().n, 1);
    EXPECT_EQ(nodes->front().upper, 28000);

    if (GetParam() == Kind::SQLite) {  // the old queued record goes without limits, the new one with
        auto queued = db.NextQueued();
        ASSERT_TRUE(queued) << db.LastError();
        EXPECT_EQ(queued->row.station, "old");
        EXPECT_TRUE(queued->row.limits.empty());
        ASSERT_TRUE(db.Dequeue(queued->seq));
        queued = db.NextQueued();
        ASSERT_TRUE(queued) << db.LastError();
        EXPECT_EQ(queued->row.limits, row.limits);
    }
    db.Close();
    ASSERT_TRUE(db.Open()) << db.LastError();  // opened again: nothing more to change
}

INSTANTIATE_TEST_SUITE_P(Databases, NodeStatisticsKinds, ::testing::Values(Kind::SQLite, Kind::PostgreSQL), KindName);

TEST(CapabilityIndex, AgainstTwoLimitsOneOrNone) {
    const struct {
        const char* name;
        double mean;
        double deviation;
        std::optional<std::int32_t> lower;
        std::optional<std::int32_t> upper;
        std::optional<double> cpk;
    } cases[] = {
        {"centred between two limits", 23500, 500, 19000, 28000, 3.0},
        {"nearer the lower limit", 20500, 500, 19000, 28000, 1.0},
        {"nearer the upper limit", 27250, 250, 19000, 28000, 1.0},
        {"upper limit only", 27000, 100, std::nullopt, 28000, 10.0 / 3.0},
        {"lower limit only", 19600, 100, 19000, std::nullopt, 2.0},
        {"outside its limits", 18700, 100, 19000, 28000, -1.0},
        {"no limits", 23000, 100, std::nullopt, std::nullopt, std::nullopt},
        {"no spread", 23000, 0, 19000, 28000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> cpk = CapabilityIndex(c.mean, c.deviation, c.lower, c.upper);
        ASSERT_EQ(cpk.has_value(), c.cpk.has_value());
        if (c.cpk) {
            EXPECT_NEAR(*cpk, *c.cpk, 1e-12);
        }
    }
}

TEST(NodeStatisticsLists, LowestCapabilityAndMostDriftLeaveOutNodesWithoutOne) {
    const auto node = [](std::int32_t x, std::optional<double> cpk, double first, double last, std::int64_t hours) {
        NodeStatistics s;
        s.x = x;
        s.cpk = cpk;
        s.firstHourMean = first;
        s.lastHourMean = last;
        s.lastHourAt = s.firstHourAt + 3600 * hours;
        return s;
    };
    const std::vector<NodeStatistics> nodes{node(0, 2.0, 100, 90, 1), node(1, std::nullopt, 100, 300, 1),
                                            node(2, 0.5, 100, 100, 1), node(3, 1.0, 100, 400, 0),
                                            node(4, 1.0, 100, 110, 2), node(5, -0.2, 100, 150, 1)};
    const auto xs = [](const std::vector<NodeStatistics>& list) {
        std::vector<std::int32_t> out;
        for (const NodeStatistics& s : list) out.push_back(s.x);
        return out;
    };
    EXPECT_EQ(xs(LowestCapability(nodes, 10)), (std::vector<std::int32_t>{5, 2, 3, 4, 0}));  // ties keep their order
    EXPECT_EQ(xs(LowestCapability(nodes, 2)), (std::vector<std::int32_t>{5, 2}));
    // X3 read in one hour only: no drift; a fall counts as much as a rise
    EXPECT_EQ(xs(MostDrift(nodes, 10)), (std::vector<std::int32_t>{1, 5, 0, 4, 2}));
}

TEST(NodeHourStats, AnHourStartsOnTheHour) {
    EXPECT_EQ(HourStart(kHour0), kHour0);
    EXPECT_EQ(HourStart(kHour0 + 3599), kHour0);
    EXPECT_EQ(HourStart(kHour0 - 1), kHour0 - 3600);
    EXPECT_EQ(HourStart(-1), -3600);
}

TEST(RecordRowLimits, PackAndUnpackEveryKind) {
    const std::vector<NodeLimits> limits{{true, 19000, 28000},
                                         {true, std::nullopt, -5},
                                         {true, -2147483647 - 1, std::nullopt},
                                         {true, std::nullopt, std::nullopt},
                                         {false, std::nullopt, std::nullopt}};
    const std::string packed = PackLimits(limits);
    EXPECT_EQ(packed.size(), 45u);
    EXPECT_EQ(UnpackLimits(packed), limits);
    EXPECT_TRUE(UnpackLimits("12345678").empty());
}

}  // namespace
}  // namespace zx::test
