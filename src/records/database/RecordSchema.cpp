#include "records/database/RecordSchema.h"

namespace zx {

QStringList RecordSchemaStatements(SqlDialect dialect) {
    const QString blob = dialect == SqlDialect::SQLite ? "BLOB" : "BYTEA";
    // SQLite keeps the statistics in their key's order, in one b-tree: a span's hours are read in
    // one sweep instead of through the key's index and a lookup of each row.
    const QString statsTable = dialect == SqlDialect::SQLite ? " WITHOUT ROWID" : "";
    QStringList statements{
        "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS test_records ("
        " station TEXT NOT NULL,"
        " counter BIGINT NOT NULL,"
        " recorded_at BIGINT NOT NULL,"
        " local_time TEXT NOT NULL,"
        " model TEXT NOT NULL,"
        " scanner TEXT NOT NULL,"
        " verdict TEXT NOT NULL,"
        " settled SMALLINT NOT NULL,"
        " test_mode INTEGER NOT NULL,"
        " trigger_code INTEGER NOT NULL,"
        " x_count INTEGER NOT NULL,"
        " y_count INTEGER NOT NULL,"
        " readings " + blob + " NOT NULL,"
        " PRIMARY KEY (station, counter, recorded_at))",
        "CREATE INDEX IF NOT EXISTS test_records_time ON test_records (recorded_at)",
        // A panel's earlier tests (first-pass yield) are found by its scanned code.
        "CREATE INDEX IF NOT EXISTS test_records_scanner ON test_records (scanner, recorded_at)",
        // The figures of a span and the list of models come from the indexes alone, without
        // reading the records' frames; the failing nodes of the span's settled records are found
        // from their records (the key's columns at the end), never by reading every failure of
        // the span (an unsettled record may carry a whole frame of them).
        "CREATE INDEX IF NOT EXISTS test_records_span ON test_records"
        " (recorded_at, model, verdict, settled, scanner, x_count, y_count, station, counter)",
        "CREATE INDEX IF NOT EXISTS test_records_model ON test_records (model)",
        "CREATE TABLE IF NOT EXISTS node_failures ("
        " station TEXT NOT NULL,"
        " counter BIGINT NOT NULL,"
        " recorded_at BIGINT NOT NULL,"
        " x INTEGER NOT NULL,"
        " y INTEGER NOT NULL,"
        " cause TEXT NOT NULL,"
        " PRIMARY KEY (station, counter, recorded_at, x, y, cause))",
        "CREATE INDEX IF NOT EXISTS node_failures_time ON node_failures (recorded_at)",
        // Sums of whole readings are exact in 64 bits; squares are summed as doubles (a reading of
        // 2^31 squared twice would overflow), exact up to 2^53, far beyond a day of readings.
        "CREATE TABLE IF NOT EXISTS node_hour_stats ("
        " hour_at BIGINT NOT NULL,"
        " station TEXT NOT NULL,"
        " model TEXT NOT NULL,"
        " x INTEGER NOT NULL,"
        " y INTEGER NOT NULL,"
        " n BIGINT NOT NULL,"
        " reading_sum BIGINT NOT NULL,"
        " reading_squares DOUBLE PRECISION NOT NULL,"
        " lower_limit INTEGER,"
        " upper_limit INTEGER,"
        " PRIMARY KEY (hour_at, station, model, x, y))" + statsTable,
    };
    if (dialect == SqlDialect::SQLite)
        statements << "CREATE TABLE IF NOT EXISTS forward_queue ("
                      " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " station TEXT NOT NULL,"
                      " counter BIGINT NOT NULL,"
                      " recorded_at BIGINT NOT NULL,"
                      " limits BLOB)";
    return statements;
}

QStringList RecordSchemaMigration(SqlDialect dialect, int version) {
    QStringList statements;
    // Version 1 queued records without their limits; those are sent without them.
    if (version < 2 && dialect == SqlDialect::SQLite) statements << "ALTER TABLE forward_queue ADD COLUMN limits BLOB";
    if (version < kRecordSchemaVersion)
        statements << QStringLiteral("UPDATE schema_version SET version = %1").arg(kRecordSchemaVersion);
    return statements;
}

}  // namespace zx
