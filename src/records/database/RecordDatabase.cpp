/*
 * Wraps one named Qt SQL connection to the records store, an SQLite file or a PostgreSQL server,
 * made by the three factories and removed from Qt's registry when its owner is destroyed. Open
 * creates the schema, or migrates an older one, in a single transaction, and EnsureOpen lets the
 * record calls reopen a closed connection first. Insert writes a record, its node failures, its
 * hourly node statistics and its queue entry in one transaction, so all of them land or none.
 * NextQueued returns the oldest queued record with its limits, and Dequeue removes an entry by
 * seq. Failures leave their text in error_ through Fail.
 */
#include "records/database/RecordDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <system_error>

#include "records/database/NodeHourStats.h"

namespace zx {

namespace {

QString NewConnectionName() {
    // Atomic so that factories called from several threads still get distinct names (zx-records-0,
    // zx-records-1, …): Qt keys connections by name, and adding one under a name in use replaces
    // the earlier connection.
    static std::atomic<int> next{0};
    return QStringLiteral("zx-records-%1").arg(next++);
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A record's key, the first three values of every statement about it.
void BindRecordKey(QSqlQuery& q, const std::string& station, std::int64_t counter, std::int64_t recordedAt) {
    q.addBindValue(Text(station));
    q.addBindValue(static_cast<qlonglong>(counter));
    q.addBindValue(static_cast<qlonglong>(recordedAt));
}

}  // namespace

// The connection's name is kept apart from the handle, as the destructor must reset the handle
// before it can remove the connection by name.
RecordDatabase::RecordDatabase(SqlDialect dialect, QSqlDatabase db, std::filesystem::path file, bool readOnly)
    : dialect_(dialect),
      db_(std::move(db)),
      connectionName_(db_.connectionName()),
      file_(std::move(file)),
      readOnly_(readOnly) {}

// Only configures the connection; the file is not touched until Open.
RecordDatabase RecordDatabase::Sqlite(const std::filesystem::path& file) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", NewConnectionName());
    db.setDatabaseName(QString::fromStdString(file.string()));
    // Another process (an import, a report) may hold the file a moment.
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    return RecordDatabase(SqlDialect::SQLite, db, file);
}

RecordDatabase RecordDatabase::SqliteReadOnly(const std::filesystem::path& file) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", NewConnectionName());
    db.setDatabaseName(QString::fromStdString(file.string()));
    db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
    return RecordDatabase(SqlDialect::SQLite, db, file, true);
}

RecordDatabase RecordDatabase::Postgres(const std::string& connection) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", NewConnectionName());
    // The driver hands the options to libpq as they stand: any connection string libpq takes
    // (host, port, dbname, user, service …; the password from ~/.pgpass or the service file).
    db.setConnectOptions(Text(connection));
    // No file path, so Open creates no directories for a server connection.
    return RecordDatabase(SqlDialect::PostgreSQL, db, {});
}

// The moved-from object is left with an invalid handle and an empty name, so its destructor
// neither closes nor removes the connection this object now owns.
RecordDatabase::RecordDatabase(RecordDatabase&& other) noexcept
    : dialect_(other.dialect_),
      db_(other.db_),
      connectionName_(std::move(other.connectionName_)),
      file_(std::move(other.file_)),
      readOnly_(other.readOnly_),
      error_(std::move(other.error_)) {
    other.db_ = QSqlDatabase();
    other.connectionName_.clear();
}

RecordDatabase::~RecordDatabase() {
    if (connectionName_.isEmpty()) return;
    db_.close();
    // The handle is dropped before removeDatabase, which expects no QSqlDatabase copy of the
    // connection to be left alive.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// Always returns false, so callers can write `return Fail(...)` or `ok = exec() || Fail(...)`.
bool RecordDatabase::Fail(const QString& what) {
    // A driver may give no text (a query on a closed connection): the failure must still show.
    error_ = what.trimmed().isEmpty() ? std::string("database error without a description") : what.toStdString();
    return false;
}

// Open repeats the whole schema check, so the first call after Close or after a failed open
// reopens and verifies the store again.
bool RecordDatabase::EnsureOpen() { return db_.isOpen() || Open(); }

bool RecordDatabase::Open() {
    // An invalid handle means the driver plugin could not be loaded, or the object was moved from.
    if (!db_.isValid()) return Fail(QStringLiteral("Qt SQL driver %1 not available").arg(db_.driverName()));
    if (readOnly_) return OpenForReading();
    // SQLite does not create missing folders, so the file's folder is made first.
    if (!file_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (ec) return Fail(Text(file_.parent_path().string() + ": " + ec.message()));
    }
    if (!db_.open()) return Fail(db_.lastError().text());
    QSqlQuery q(db_);
    if (dialect_ == SqlDialect::SQLite) {
        // A record is on the disk when its transaction ends; readers never block the writer.
        if (!q.exec("PRAGMA journal_mode=WAL") || !q.exec("PRAGMA synchronous=FULL")) {
            const QString why = q.lastError().text();
            db_.close();
            return Fail(why);
        }
    } else if (!q.exec("SET client_min_messages TO WARNING")) {
        // Without it every open prints the server's "already exists, skipping" notices of the
        // schema's IF NOT EXISTS statements on standard error.
        const QString why = q.lastError().text();
        db_.close();
        return Fail(why);
    }
    // Creation and migration share one transaction: any failing statement rolls back, so no
    // half-built schema is left, and closes the connection, so the next EnsureOpen starts over.
    db_.transaction();
    const auto abandon = [this](const QString& why) {
        db_.rollback();
        db_.close();
        return Fail(why);
    };
    for (const QString& statement : RecordSchemaStatements(dialect_))
        if (!q.exec(statement)) return abandon(q.lastError().text());
    if (!q.exec("SELECT COUNT(*), MAX(version) FROM schema_version") || !q.next()) return abandon(q.lastError().text());
    // An empty schema_version marks a new store: it is stamped with kRecordSchemaVersion and no
    // migration runs; otherwise the highest stored version chooses the migration statements.
    if (q.value(0).toInt() == 0) {
        if (!q.exec(QStringLiteral("INSERT INTO schema_version VALUES (%1)").arg(kRecordSchemaVersion)))
            return abandon(q.lastError().text());
    } else {
        // Tables of an earlier version (a newer version's are left as they are).
        for (const QString& statement : RecordSchemaMigration(dialect_, q.value(1).toInt()))
            if (!q.exec(statement)) return abandon(q.lastError().text());
    }
    if (!db_.commit()) {
        const QString why = db_.lastError().text();
        db_.close();
        return Fail(why);
    }
    // error_ is cleared only on success, so the text of a failed open stays readable until then.
    error_.clear();
    return true;
}

// A read-only file gets no schema statements and no migration; it is only checked by reading
// schema_version.
bool RecordDatabase::OpenForReading() {
    if (!db_.open()) return Fail(db_.lastError().text());
    QSqlQuery q(db_);
    // A missing table fails the query, and an empty table gives no row, so next fails without any
    // driver text.
    if (!q.exec("SELECT version FROM schema_version") || !q.next()) {
        const QString why = q.lastError().text();
        db_.close();
        return Fail(why.trimmed().isEmpty() ? QStringLiteral("no records database (its tables are missing)") : why);
    }
    error_.clear();
    return true;
}

void RecordDatabase::Close() { db_.close(); }

bool RecordDatabase::IsOpen() const { return db_.isOpen(); }

// Called only inside Insert's transaction and only for a new record; one prepared statement is
// rebound and run for each failure, and an empty list returns true.
bool RecordDatabase::InsertFailures(const RecordRow& row) {
    QSqlQuery q(db_);
    q.prepare("INSERT INTO node_failures (station, counter, recorded_at, x, y, cause) VALUES (?, ?, ?, ?, ?, ?)"
              " ON CONFLICT DO NOTHING");
    for (const NodeFailure& failure : row.failures) {
        BindRecordKey(q, row.station, row.counter, row.recordedAt);
        q.addBindValue(failure.x);
        q.addBindValue(failure.y);
        q.addBindValue(Text(failure.cause));
        if (!q.exec()) return Fail(q.lastError().text());
    }
    return true;
}

// A record already stored still returns true, with *added false.
bool RecordDatabase::Insert(const RecordRow& row, bool queueForServer, bool* added) {
    if (!EnsureOpen()) return false;
    if (!db_.transaction()) return Fail(db_.lastError().text());
    QSqlQuery q(db_);
    q.prepare("INSERT INTO test_records (station, counter, recorded_at, local_time, model, scanner, verdict,"
              " settled, test_mode, trigger_code, x_count, y_count, readings)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    BindRecordKey(q, row.station, row.counter, row.recordedAt);
    q.addBindValue(Text(row.localTime));
    q.addBindValue(Text(row.model));
    q.addBindValue(Text(row.scanner));
    q.addBindValue(Text(row.verdict));
    q.addBindValue(row.settled ? 1 : 0);
    q.addBindValue(static_cast<qlonglong>(row.testMode));
    q.addBindValue(static_cast<qlonglong>(row.trigger));
    q.addBindValue(row.xCount);
    q.addBindValue(row.yCount);
    const std::string packed = PackReadings(row.readings);
    q.addBindValue(QByteArray(packed.data(), static_cast<qsizetype>(packed.size())));
    bool ok = q.exec();
    // The text is kept here while ok still decides; the rollback below then returns false with it.
    if (!ok) error_ = q.lastError().text().toStdString();
    // ON CONFLICT DO NOTHING makes a stored record affect zero rows, so a resent record skips the
    // failures, statistics and queue entry.
    const bool isNew = ok && q.numRowsAffected() == 1;
    if (ok && isNew) ok = InsertFailures(row);
    // Counted once: a record sent again adds nothing. A product taken away before its verdict was
    // stable left the frame of that moment (often an empty fixture's): not the panel's readings.
    if (ok && isNew && row.settled) {
        QString why;
        ok = AddToNodeHourStats(db_, dialect_, row, why) || Fail(why);
    }
    if (ok && isNew && queueForServer) {
        QSqlQuery queue(db_);
        queue.prepare("INSERT INTO forward_queue (station, counter, recorded_at, limits) VALUES (?, ?, ?, ?)");
        BindRecordKey(queue, row.station, row.counter, row.recordedAt);
        if (row.limits.empty()) {
            // A typed null blob: no limits are kept for a record that carried none.
            queue.addBindValue(QVariant(QMetaType(QMetaType::QByteArray)));
        } else {
            const std::string limits = PackLimits(row.limits);
            queue.addBindValue(QByteArray(limits.data(), static_cast<qsizetype>(limits.size())));
        }
        ok = queue.exec() || Fail(queue.lastError().text());
    }
    // Any failed step rolls the whole record back, so the main row never stands without its
    // failures, statistics or queue entry.
    if (!ok) {
        db_.rollback();
        return false;
    }
    if (!db_.commit()) {
        const QString why = db_.lastError().text();
        db_.rollback();
        return Fail(why);
    }
    // *added is written only after a successful commit; on any failure it is left as it was.
    if (added) *added = isNew;
    return true;
}

std::optional<RecordDatabase::Queued> RecordDatabase::NextQueued() {
    // Cleared first so a caller can tell an empty queue (nullopt, no error) from a failure
    // (nullopt, error text).
    error_.clear();
    if (!EnsureOpen()) return std::nullopt;
    // Repeats until an entry's record loads, the queue is empty, or a step fails.
    for (;;) {
        QSqlQuery q(db_);
        if (!q.exec("SELECT seq, station, counter, recorded_at, limits FROM forward_queue ORDER BY seq LIMIT 1")) {
            Fail(q.lastError().text());
            return std::nullopt;
        }
        if (!q.next()) return std::nullopt;
        const std::int64_t seq = q.value(0).toLongLong();
        std::optional<RecordRow> row =
            Load(q.value(1).toString().toStdString(), q.value(2).toLongLong(), q.value(3).toLongLong());
        if (row) {
            const QByteArray limits = q.value(4).toByteArray();
            // The limits are stored with the queue entry, not in test_records, so they are
            // restored only here.
            row->limits = UnpackLimits(std::string(limits.constData(), static_cast<std::size_t>(limits.size())));
            return Queued{seq, std::move(*row)};
        }
        // Load leaves error_ empty when the record is simply missing and sets it when its query
        // fails.
        if (!error_.empty()) return std::nullopt;
        // A queued record that is not in the file (removed by hand) has nothing left to send.
        if (!Dequeue(seq)) return std::nullopt;
    }
}

bool RecordDatabase::Dequeue(std::int64_t seq) {
    if (!EnsureOpen()) return false;
    QSqlQuery q(db_);
    q.prepare("DELETE FROM forward_queue WHERE seq = ?");
    q.addBindValue(static_cast<qlonglong>(seq));
    // Deleting a seq that is no longer queued still succeeds.
    return q.exec() || Fail(q.lastError().text());
}

std::int64_t RecordDatabase::QueuedCount() {
    if (!EnsureOpen()) return 0;
    QSqlQuery q(db_);
    // 0 on a failure as well, so the count cannot tell an empty queue from a store that could not
    // be read.
    if (!q.exec("SELECT COUNT(*) FROM forward_queue") || !q.next()) return 0;
    return q.value(0).toLongLong();
}

// Reads the main row by its three-part key, then its failures sorted by y, x and cause; the limits
// are not stored here and stay empty.
std::optional<RecordRow> RecordDatabase::Load(const std::string& station, std::int64_t counter,
                                              std::int64_t recordedAt) {
    error_.clear();
    if (!EnsureOpen()) return std::nullopt;
    QSqlQuery q(db_);
    q.prepare("SELECT local_time, model, scanner, verdict, settled, test_mode, trigger_code, x_count, y_count,"
              " readings FROM test_records WHERE station = ? AND counter = ? AND recorded_at = ?");
    BindRecordKey(q, station, counter, recordedAt);
    if (!q.exec()) {
        Fail(q.lastError().text());
        return std::nullopt;
    }
    // No matching row: nullopt with error_ still empty, unlike a failed query.
    if (!q.next()) return std::nullopt;
    RecordRow row;
    row.station = station;
    row.counter = counter;
    row.recordedAt = recordedAt;
    row.localTime = q.value(0).toString().toStdString();
    row.model = q.value(1).toString().toStdString();
    row.scanner = q.value(2).toString().toStdString();
    row.verdict = q.value(3).toString().toStdString();
    row.settled = q.value(4).toInt() != 0;
    row.testMode = static_cast<std::uint32_t>(q.value(5).toLongLong());
    row.trigger = static_cast<std::uint32_t>(q.value(6).toLongLong());
    row.xCount = q.value(7).toInt();
    row.yCount = q.value(8).toInt();
    const QByteArray packed = q.value(9).toByteArray();
    // The blob is unpacked by UnpackReadings, the counterpart of the PackReadings call in Insert.
    row.readings = UnpackReadings(std::string(packed.constData(), static_cast<std::size_t>(packed.size())));

    QSqlQuery failures(db_);
    failures.prepare("SELECT x, y, cause FROM node_failures WHERE station = ? AND counter = ? AND recorded_at = ?"
                     " ORDER BY y, x, cause");
    BindRecordKey(failures, station, counter, recordedAt);
    if (!failures.exec()) {
        Fail(failures.lastError().text());
        return std::nullopt;
    }
    while (failures.next())
        row.failures.push_back(
            {failures.value(0).toInt(), failures.value(1).toInt(), failures.value(2).toString().toStdString()});
    return row;
}

}  // namespace zx
