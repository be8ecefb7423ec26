#include "records/database/RecordSchema.h"

namespace zx {

QStringList RecordSchemaStatements(SqlDialect dialect) {
    const QString blob = dialect == SqlDialect::SQLite ? "BLOB" : "BYTEA";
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
        // reading the records' frames.
        "CREATE INDEX IF NOT EXISTS test_records_figures ON test_records"
        " (recorded_at, model, verdict, settled, scanner, x_count, y_count)",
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
    };
    if (dialect == SqlDialect::SQLite)
        statements << "CREATE TABLE IF NOT EXISTS forward_queue ("
                      " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " station TEXT NOT NULL,"
                      " counter BIGINT NOT NULL,"
                      " recorded_at BIGINT NOT NULL)";
    return statements;
}

}  // namespace zx
