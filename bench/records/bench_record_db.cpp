// Rows the records database takes per second: one record of a 32 × 52 panel (its readings, every
// node tested against thresholds, added to the hourly node statistics, and three failing nodes)
// per transaction, as the writer thread sends them, into the station's
// SQLite file (flushed: synchronous FULL) and into a PostgreSQL server of the benchmark's own.
// A line sends at most about 10 records a second per station: the counter "headroom" gives rows
// per second divided by that need. Rates are of the wall time: a row waits for the disk.
//
// The yield window's question (the figures of a span, the models of the database and each node's
// reading statistics) on an SQLite file of 100 000 records of 32 × 52 panels, all in the span
// (56 hours, two models), 3 % failing: its time, and that time as a ratio to a plain
// SELECT COUNT(*) of the same table in the same run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "PostgresServer.h"
#include "records/database/RecordDatabase.h"
#include "records/database/NodeStatistics.h"
#include "records/database/ShiftFigures.h"

namespace {

constexpr double kRowsNeededPerSecond = 10.0;

zx::RecordRow PanelRow(std::int64_t counter) {
    zx::RecordRow row;
    row.station = "bench";
    row.counter = counter;
    row.recordedAt = 1700000000 + counter;
    row.localTime = "2023-11-14 22:13:20";
    row.model = "RU-VIR888";
    row.scanner = "SN-" + std::to_string(counter);
    row.verdict = "FAIL";
    row.testMode = 1;
    row.trigger = 0x800;
    row.xCount = 32;
    row.yCount = 52;
    row.readings.assign(32 * 52, 23000);
    row.limits.assign(32 * 52, zx::NodeLimits{true, 19000, 28000});
    row.failures = {{3, 4, "low"}, {3, 5, "adjacent"}, {7, 0, "high"}};
    return row;
}

void WriteRows(benchmark::State& state, zx::RecordDatabase& db) {
    if (!db.Open()) {
        state.SkipWithError(db.LastError().c_str());
        return;
    }
    std::int64_t counter = 0;
    for (auto _ : state)
        if (!db.Insert(PanelRow(counter++))) state.SkipWithError(db.LastError().c_str());
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(counter), benchmark::Counter::kIsRate);
    state.counters["headroom"] =
        benchmark::Counter(static_cast<double>(counter) / kRowsNeededPerSecond, benchmark::Counter::kIsRate);
}

void BM_RowIntoSqliteFile(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zx-bench-db-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
    {
        zx::RecordDatabase db = zx::RecordDatabase::Sqlite(std::filesystem::path(pattern) / "records.sqlite");
        WriteRows(state, db);
    }
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_RowIntoSqliteFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RowIntoPostgresServer(benchmark::State& state) {
    static zx::test::PostgresServer server;
    if (!server.Available()) return state.SkipWithError(server.WhyNot().c_str());
    zx::RecordDatabase db = zx::RecordDatabase::Postgres(server.Connection());
    WriteRows(state, db);
    QSqlQuery(db.Sql()).exec("DROP TABLE test_records, node_failures, node_hour_stats, schema_version");
}
BENCHMARK(BM_RowIntoPostgresServer)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr std::int64_t kShiftRecords = 100000;

// The records of a busy station: a panel every 2 s, each 20th a retest of the panel before, each
// 33rd failing on one to three nodes, two models. One transaction, unflushed: a fixture, not the
// station's way of writing.
bool FillShift(zx::RecordDatabase& db, std::string& error) {
    if (!db.Open()) {
        error = db.LastError();
        return false;
    }
    QSqlQuery q(db.Sql());
    q.exec("PRAGMA synchronous=OFF");
    db.Sql().transaction();
    q.prepare("INSERT INTO test_records VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1, 2048, 32, 52, ?)");
    QSqlQuery f(db.Sql());
    f.prepare("INSERT INTO node_failures VALUES (?, ?, ?, ?, ?, ?)");
    const std::string packed = zx::PackReadings(std::vector<std::int32_t>(32 * 52, 23000));
    const QByteArray readings(packed.data(), static_cast<qsizetype>(packed.size()));
    for (std::int64_t n = 0; n < kShiftRecords; ++n) {
        const bool fails = n % 33 == 0;
        const std::int64_t at = 1700000000 + 2 * n;
        q.addBindValue("bench");
        q.addBindValue(static_cast<qlonglong>(n));
        q.addBindValue(static_cast<qlonglong>(at));
        q.addBindValue("2023-11-14 22:13:20");
        q.addBindValue(n % 5 == 0 ? "RU-VIR888" : "RU-VIR999");
        q.addBindValue(QString("SN-%1").arg(n % 20 == 0 && n > 0 ? n - 1 : n));
        q.addBindValue(fails ? "FAIL" : "PASS");
        q.addBindValue(readings);
        if (!q.exec()) {
            error = "fill failed";
            return false;
        }
        for (std::int64_t node = 0; fails && node <= n % 3; ++node) {
            f.addBindValue("bench");
            f.addBindValue(static_cast<qlonglong>(n));
            f.addBindValue(static_cast<qlonglong>(at));
            f.addBindValue(static_cast<int>((n / 33 + node) % 32));
            f.addBindValue(static_cast<int>(node * 7 % 52));
            f.addBindValue(node == 0 ? "low" : "adjacent");
            f.exec();
        }
    }
    // The hourly statistics the records would have added: every node, each hour, both models.
    QSqlQuery s(db.Sql());
    s.prepare("INSERT INTO node_hour_stats VALUES (?, 'bench', ?, ?, ?, 360, 8280000, 1.9044e11, 19000, 28000)");
    for (std::int64_t hour = 1700000000 / 3600 * 3600; hour <= 1700000000 + 2 * kShiftRecords; hour += 3600)
        for (const char* model : {"RU-VIR888", "RU-VIR999"})
            for (int x = 0; x < 32; ++x)
                for (int y = 0; y < 52; ++y) {
                    s.addBindValue(static_cast<qlonglong>(hour));
                    s.addBindValue(model);
                    s.addBindValue(x);
                    s.addBindValue(y);
                    if (!s.exec()) {
                        error = "node statistics fill failed";
                        return false;
                    }
                }
    return db.Sql().commit();
}

void BM_YieldQuestionOn100kRecords(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zx-bench-yield-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
    const std::filesystem::path file = std::filesystem::path(pattern) / "records.sqlite";
    std::string error;
    {
        zx::RecordDatabase fill = zx::RecordDatabase::Sqlite(file);
        if (!FillShift(fill, error)) state.SkipWithError(error.c_str());
    }
    // The window's own connection, as its query thread opens it.
    zx::RecordDatabase db = zx::RecordDatabase::SqliteReadOnly(file);
    const zx::ShiftSpan span{1700000000, 1700000000 + 2 * kShiftRecords, ""};
    double questionSeconds = 0;
    double countSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto figures = zx::QueryShiftFigures(db, span, error);
        const auto models = zx::QueryModels(db, error);
        const auto nodes = zx::QueryNodeStatistics(db, span, error);
        questionSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!figures || !models || figures->records != kShiftRecords || !nodes || nodes->size() != 32 * 52)
            state.SkipWithError("wrong figures");
        start = std::chrono::steady_clock::now();
        QSqlQuery count(db.Sql());
        count.exec("SELECT COUNT(*) FROM test_records");
        count.next();
        countSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["question_ms"] = 1000.0 * questionSeconds / static_cast<double>(state.iterations());
    state.counters["count_ms"] = 1000.0 * countSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_to_count"] = countSeconds > 0 ? questionSeconds / countSeconds : 0;
    db.Close();
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_YieldQuestionOn100kRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);  // Qt SQL loads its drivers through it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
