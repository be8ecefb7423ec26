// The shift report (`zentrix2 report`) on a million records, in the station's SQLite file and on
// a PostgreSQL server the benchmark starts for itself, as a ratio to a plain
// SELECT COUNT(*) FROM test_records of the same database in the same run.
//
// The database is made by the database itself in one transaction (a recursive CTE in SQLite,
// generate_series in PostgreSQL): 1 000 000 records of four stations, a panel every 12 s on each
// (about 35 days), two models, every 33rd record failing on one node and every 66th on a second;
// the hourly statistics of a 28 × 16 panel's 448 nodes for each station and hour (1.5 million
// rows), as the station fills them. The report reads no frame, so each record carries a 16-node
// frame (64 bytes) instead of a 448-node one (1.8 KB): smaller rows make COUNT(*) cheaper, so the
// ratio is the less flattering one. Each iteration is the whole command: the figures, the node
// statistics, the HTML file.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "PostgresServer.h"
#include "app/database/RecordReport.h"
#include "records/database/NodeHourStats.h"
#include "records/database/RecordDatabase.h"

namespace {

constexpr std::int64_t kRecords = 1000000;
constexpr std::int64_t kStations = 4;
constexpr std::int64_t kStart = 1700000000;
constexpr std::int64_t kEvery = 12;  // seconds between two panels of a station
constexpr std::int64_t kNodes = 28 * 16;
const std::int64_t kFirstHour = zx::HourStart(kStart);
const std::int64_t kHours = (kRecords / kStations * kEvery + (kStart - kFirstHour)) / 3600 + 1;

// The SELECT of each table's rows from a sequence `n` (`numbers` names the sequence's FROM).
QStringList FillStatements(zx::SqlDialect dialect) {
    const bool sqlite = dialect == zx::SqlDialect::SQLite;
    const auto numbers = [sqlite](const QString& name, std::int64_t count, std::int64_t step = 1) {
        return sqlite ? QStringLiteral("WITH RECURSIVE %1(n) AS (SELECT 0 UNION ALL SELECT n + %3 FROM %1 WHERE n + %3 < %2) ")
                            .arg(name).arg(count).arg(step)
                      : QString();
    };
    const auto from = [sqlite](const QString& name, std::int64_t count, std::int64_t step = 1) {
        return sqlite ? QStringLiteral(" FROM %1").arg(name)
                      : QStringLiteral(" FROM generate_series(0, %2, %3) AS %1(n)").arg(name).arg(count - 1).arg(step);
    };
    const QString frame = sqlite ? "zeroblob(64)" : "CAST(repeat('\\000', 64) AS BYTEA)";
    // Record n: station n % 4, its counter n / 4, at kStart + 12 × counter + station.
    const QString key = QStringLiteral("'st-' || CAST(n % %1 AS TEXT), n / %1, %2 + (n / %1) * %3 + n % %1")
                            .arg(kStations).arg(kStart).arg(kEvery);
    return {
        numbers("r", kRecords) + "INSERT INTO test_records SELECT " + key +
            ", '2023-11-14 22:13:20', CASE WHEN n % 2 = 0 THEN 'RU-VIR888' ELSE 'RU-VIR999' END,"
            " 'SN-' || CAST(CASE WHEN n % 20 = 0 AND n > 0 THEN n - 1 ELSE n END AS TEXT),"
            " CASE WHEN n % 33 = 0 THEN 'FAIL' ELSE 'PASS' END, 1, 1, 2048, 28, 16, " + frame + from("r", kRecords),
        numbers("f", kRecords, 33) + "INSERT INTO node_failures SELECT " + key +
            ", (n / 33) % 28, n % 16, 'low'" + from("f", kRecords, 33),
        numbers("g", kRecords, 66) + "INSERT INTO node_failures SELECT " + key +
            ", (n / 33 + 1) % 28, n % 16, 'adjacent'" + from("g", kRecords, 66),
        // Per station, hour and node: 300 readings around a mean that drifts slowly.
        numbers("c", kStations * kHours * kNodes) +
            QStringLiteral("INSERT INTO node_hour_stats SELECT %1 + ((n / %2) %% %3) * 3600, 'st-' || CAST(n / (%2 * %3) AS TEXT),"
                           " CASE WHEN (n / (%2 * %3)) % 2 = 0 THEN 'RU-VIR888' ELSE 'RU-VIR999' END,"
                           " (n % %2) % 28, (n % %2) / 28, 300, 300 * (23000 + (n % 7) * 10 + (n / %2) % %3 / 100),"
                           " 300.0 * ((23000 + (n % 7) * 10 + (n / %2) % %3 / 100) * (23000 + (n % 7) * 10 + (n / %2) % %3 / 100)"
                           " + 400 + n % %2), 19000, 28000")
                .arg(kFirstHour).arg(kNodes).arg(kHours).replace("%%", "%") +
            from("c", kStations * kHours * kNodes),
    };
}

bool Fill(zx::RecordDatabase& db, std::string& error) {
    if (!db.Open()) {
        error = db.LastError();
        return false;
    }
    QSqlQuery q(db.Sql());
    if (db.Dialect() == zx::SqlDialect::SQLite) q.exec("PRAGMA synchronous=OFF");
    db.Sql().transaction();
    for (const QString& statement : FillStatements(db.Dialect()))
        if (!q.exec(statement)) {
            error = q.lastError().text().toStdString();
            db.Sql().rollback();
            return false;
        }
    if (!db.Sql().commit()) return false;
    if (db.Dialect() == zx::SqlDialect::PostgreSQL) q.exec("VACUUM ANALYZE");  // as autovacuum would have by now
    else q.exec("ANALYZE");
    return true;
}

std::string LocalText(std::int64_t epoch) {
    const auto seconds = static_cast<std::time_t>(epoch);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

void ReportAgainstCount(benchmark::State& state, zx::RecordDatabase& db, const std::string& database,
                        const std::filesystem::path& folder) {
    std::string error;
    const auto fillStart = std::chrono::steady_clock::now();
    if (!Fill(db, error)) return state.SkipWithError(error.c_str());
    state.counters["fill_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count();
    zx::StartupOptions options;
    options.database = QString::fromStdString(database);
    options.since = QString::fromStdString(LocalText(kFirstHour));
    options.until = QString::fromStdString(LocalText(kStart + kRecords / kStations * kEvery + 3600));
    options.reportFile = QString::fromStdString((folder / "report.html").string());
    double reportSeconds = 0;
    double countSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::ostringstream out;
        if (zx::RunRecordReport(options, out) != 0) return state.SkipWithError(out.str().c_str());
        reportSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (out.str().find(std::to_string(kRecords) + " records") == std::string::npos)
            return state.SkipWithError(("wrong figures: " + out.str()).c_str());
        start = std::chrono::steady_clock::now();
        QSqlQuery count(db.Sql());
        if (!count.exec("SELECT COUNT(*) FROM test_records") || !count.next() || count.value(0).toLongLong() != kRecords)
            return state.SkipWithError("count failed");
        countSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["report_ms"] = 1000.0 * reportSeconds / iterations;
    state.counters["count_ms"] = 1000.0 * countSeconds / iterations;
    state.counters["ratio_to_count"] = countSeconds > 0 ? reportSeconds / countSeconds : 0;
}

void BM_ReportOnAMillionRecordsInSqlite(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zx-bench-report-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
    const std::filesystem::path folder(pattern);
    {
        zx::RecordDatabase db = zx::RecordDatabase::Sqlite(folder / "records.sqlite");
        ReportAgainstCount(state, db, (folder / "records.sqlite").string(), folder);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReportOnAMillionRecordsInSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReportOnAMillionRecordsOnPostgres(benchmark::State& state) {
    static zx::test::PostgresServer server;
    if (!server.Available()) return state.SkipWithError(server.WhyNot().c_str());
    std::string pattern = (std::filesystem::temp_directory_path() / "zx-bench-report-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
    {
        zx::RecordDatabase db = zx::RecordDatabase::Postgres(server.Connection());
        ReportAgainstCount(state, db, server.Connection(), pattern);
        QSqlQuery(db.Sql()).exec("DROP TABLE test_records, node_failures, node_hour_stats, schema_version");
    }
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ReportOnAMillionRecordsOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);  // Qt SQL loads its drivers through it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
