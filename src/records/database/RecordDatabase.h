#pragma once
// One connection to a records database (an SQLite file or a PostgreSQL server), with its tables
// created on open. A connection belongs to the thread that opened it (Qt SQL's rule): the
// writer thread opens its own.

#include <QSqlDatabase>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "records/RecordRow.h"
#include "records/database/RecordSchema.h"

namespace zx {

class RecordDatabase {
  public:
    // Nothing is opened yet.
    static RecordDatabase Sqlite(const std::filesystem::path& file);
    static RecordDatabase Postgres(const std::string& connection);  // a libpq connection string
    // An SQLite file that this connection only reads: it creates no file, no folder and no table
    // (Open fails on a file without the tables), so it never holds up the station's writer.
    static RecordDatabase SqliteReadOnly(const std::filesystem::path& file);
    ~RecordDatabase();
    RecordDatabase(RecordDatabase&& other) noexcept;
    RecordDatabase(const RecordDatabase&) = delete;
    RecordDatabase& operator=(const RecordDatabase&) = delete;
    RecordDatabase& operator=(RecordDatabase&&) = delete;

    // Connects and creates what is missing of the tables (an SQLite file and its folder too); a
    // read-only connection only checks that they are there.
    // The other calls open the connection themselves when it is not open.
    bool Open();
    void Close();
    bool IsOpen() const;
    SqlDialect Dialect() const { return dialect_; }
    // Why the last call failed (the driver's text).
    const std::string& LastError() const { return error_; }

    // Writes the record, its failing nodes and its readings into the hourly node statistics in
    // one transaction; with `queueForServer` also its place in the forward queue, with its limits. A record already there (same station, counter and time)
    // is left as it is, and counts as written (`added`, when given, tells which). False: nothing
    // was written.
    bool Insert(const RecordRow& row, bool queueForServer = false, bool* added = nullptr);

    // The oldest record of the forward queue, with its queue number and its limits; none when it is empty, or
    // on a failure (LastError is then not empty).
    struct Queued {
        std::int64_t seq = 0;
        RecordRow row;
    };
    std::optional<Queued> NextQueued();
    bool Dequeue(std::int64_t seq);
    std::int64_t QueuedCount();

    // A record as stored (without its limits: the statistics keep them); none when it is not there (or on a failure: see LastError).
    std::optional<RecordRow> Load(const std::string& station, std::int64_t counter, std::int64_t recordedAt);

    QSqlDatabase& Sql() { return db_; }

  private:
    RecordDatabase(SqlDialect dialect, QSqlDatabase db, std::filesystem::path file, bool readOnly = false);
    bool Fail(const QString& what);
    // Opens the connection when it is not open (the first use, or after Close).
    bool EnsureOpen();
    bool OpenForReading();
    bool InsertFailures(const RecordRow& row);

    SqlDialect dialect_;
    QSqlDatabase db_;
    QString connectionName_;
    std::filesystem::path file_;  // SQLite only
    bool readOnly_;
    std::string error_;
};

}  // namespace zx
