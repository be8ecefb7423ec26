#pragma once
// The tables of the records database, the same in an SQLite file and on a PostgreSQL server
// (docs/records-database.md describes them for the line's own tools):
//   test_records   one row per record, its frame of readings as a blob; key (station, counter,
//                  recorded_at), so a record sent twice is kept once
//   node_failures  one row per failing node and cause of a record
//   node_hour_stats per hour, station, product model and node: how many readings, their sum and
//                  sum of squares, and the node's limits (the readings are a blob per record,
//                  which SQL cannot aggregate); added to with each new record
//   forward_queue  (SQLite only) the records not yet on the line's server, in order, with the
//                  limits each node was judged against (the server's statistics need them)
//   schema_version the version of these tables (1: without node_hour_stats and the queue's limits)

#include <QString>
#include <QStringList>

namespace zx {

enum class SqlDialect { SQLite, PostgreSQL };

inline constexpr int kRecordSchemaVersion = 2;

// CREATE … IF NOT EXISTS statements: running them on a database that has the tables changes nothing.
QStringList RecordSchemaStatements(SqlDialect dialect);

// What turns tables of `version` into those of kRecordSchemaVersion, after the statements above
// have created what was missing (the records kept stay as they are).
QStringList RecordSchemaMigration(SqlDialect dialect, int version);

}  // namespace zx
