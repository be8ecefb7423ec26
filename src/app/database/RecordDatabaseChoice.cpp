/*
 * Chooses the record database from the startup option. An empty option gives the SQLite file
 * derived from the options, text containing '=' is a PostgreSQL connection string, and any other
 * text is a SQLite file path. The name function makes the same choice and returns text for
 * messages.
 */
#include "app/database/RecordDatabaseChoice.h"

#include "app/devices/StationDevices.h"
#include "records/database/RecordDatabaseSettings.h"

namespace zx {

namespace {

// "dbname=records" counts as a connection string, while "records.db" has no '=' and is taken as a
// file.
bool IsConnectionString(const std::string& db) { return db.find('=') != std::string::npos; }

}  // namespace

RecordDatabase ChosenRecordDatabase(const StartupOptions& options) {
    const std::string db = options.database.toStdString();
    if (db.empty()) return RecordDatabase::Sqlite(StationDevices::DatabaseFileFor(options));
    if (IsConnectionString(db)) return RecordDatabase::Postgres(db);
    return RecordDatabase::Sqlite(db);
}

std::string ChosenRecordDatabaseName(const StartupOptions& options) {
    const std::string db = options.database.toStdString();
    if (db.empty()) return StationDevices::DatabaseFileFor(options).string();
    return IsConnectionString(db) ? ServerForMessages(db) : db;
}

}  // namespace zx
