// Rows the records database takes per second: one record of a 32 × 52 panel (its readings and
// three failing nodes) per transaction, as the writer thread sends them, into the station's
// SQLite file (flushed: synchronous FULL) and into a PostgreSQL server of the benchmark's own.
// A line sends at most about 10 records a second per station: the counter "headroom" gives rows
// per second divided by that need. Rates are of the wall time: a row waits for the disk.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "PostgresServer.h"
#include "records/database/RecordDatabase.h"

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
    QSqlQuery(db.Sql()).exec("DROP TABLE test_records, node_failures, schema_version");
}
BENCHMARK(BM_RowIntoPostgresServer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);  // Qt SQL loads its drivers through it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
