#pragma once
// The tables of the records database, the same in an SQLite file and on a PostgreSQL server
// (docs/records-database.md describes them for the line's own tools):
//   test_records   one row per record, its frame of readings as a blob; key (station, counter,
//                  recorded_at), so a record sent twice is kept once
//   node_failures  one row per failing node and cause of a record
//   forward_queue  (SQLite only) the records not yet on the line's server, in order
//   schema_version the version of these tables

#include <QString>
#include <QStringList>

namespace zx {

enum class SqlDialect { SQLite, PostgreSQL };

inline constexpr int kRecordSchemaVersion = 1;

// CREATE … IF NOT EXISTS statements: running them on a database that has the tables changes nothing.
QStringList RecordSchemaStatements(SqlDialect dialect);

}  // namespace zx
