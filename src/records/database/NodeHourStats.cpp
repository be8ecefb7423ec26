#include "records/database/NodeHourStats.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <iterator>

namespace zx {

namespace {

// The nodes go as one bound JSON text, an array of [x, y, reading, its square, lower limit,
// upper limit], taken apart by the database (its JSON functions: json_each in SQLite,
// json_array_elements in PostgreSQL; "->>" reads an element in both). One statement and one
// parse for the whole frame: a statement of a row per node costs SQLite as much to compile as
// the rows cost to store. "WHERE true" tells SQLite's parser that ON CONFLICT is not a join's
// condition.
QString UpsertStatement(SqlDialect dialect) {
    const QString nodes = dialect == SqlDialect::SQLite ? QStringLiteral("json_each(?) AS j")
                                                        : QStringLiteral("json_array_elements(CAST(? AS JSON)) AS j");
    return QStringLiteral(
               "INSERT INTO node_hour_stats (hour_at, station, model, x, y, n, reading_sum, reading_squares,"
               " lower_limit, upper_limit)"
               " SELECT r.hour_at, r.station, r.model, CAST(j.value ->> 0 AS INTEGER), CAST(j.value ->> 1 AS INTEGER),"
               " 1, CAST(j.value ->> 2 AS BIGINT), CAST(j.value ->> 3 AS DOUBLE PRECISION),"
               " CAST(j.value ->> 4 AS INTEGER), CAST(j.value ->> 5 AS INTEGER)"
               " FROM (SELECT CAST(? AS BIGINT) AS hour_at, CAST(? AS TEXT) AS station, CAST(? AS TEXT) AS model) AS r,"
               " %1 WHERE true"
               " ON CONFLICT (hour_at, station, model, x, y) DO UPDATE SET"
               " n = node_hour_stats.n + excluded.n,"
               " reading_sum = node_hour_stats.reading_sum + excluded.reading_sum,"
               " reading_squares = node_hour_stats.reading_squares + excluded.reading_squares,"
               " lower_limit = COALESCE(excluded.lower_limit, node_hour_stats.lower_limit),"
               " upper_limit = COALESCE(excluded.upper_limit, node_hour_stats.upper_limit)")
        .arg(nodes);
}

void AppendNumber(std::string& json, std::int64_t v) {
    char text[24];
    const auto [end, ec] = std::to_chars(std::begin(text), std::end(text), v);
    json.append(text, end);
}

void AppendLimit(std::string& json, const std::optional<std::int32_t>& limit) {
    if (limit) AppendNumber(json, *limit);
    else json += "null";
}

// The counted nodes of the record as the JSON text; empty when none counts.
std::string NodesJson(const RecordRow& row) {
    const bool withLimits = row.limits.size() == row.readings.size();
    const auto xCount = static_cast<std::size_t>(std::max(row.xCount, 1));
    std::string json;
    json.reserve(row.readings.size() * 40 + 2);
    for (std::size_t i = 0; i < row.readings.size(); ++i) {
        const auto v = static_cast<std::int64_t>(row.readings[i]);
        if (v == 0 || (withLimits && !row.limits[i].tested)) continue;
        json += json.empty() ? "[[" : ",[";
        AppendNumber(json, static_cast<std::int64_t>(i % xCount));
        json += ',';
        AppendNumber(json, static_cast<std::int64_t>(i / xCount));
        json += ',';
        AppendNumber(json, v);
        json += ',';
        AppendNumber(json, v * v);
        json += ',';
        AppendLimit(json, withLimits ? row.limits[i].lower : std::nullopt);
        json += ',';
        AppendLimit(json, withLimits ? row.limits[i].upper : std::nullopt);
        json += ']';
    }
    if (!json.empty()) json += ']';
    return json;
}

}  // namespace

std::int64_t HourStart(std::int64_t t) { return t - ((t % 3600) + 3600) % 3600; }

bool AddToNodeHourStats(QSqlDatabase& db, SqlDialect dialect, const RecordRow& row, QString& error) {
    const std::string nodes = NodesJson(row);
    if (nodes.empty()) return true;
    QSqlQuery q(db);
    if (!q.prepare(UpsertStatement(dialect))) {
        error = q.lastError().text();
        return false;
    }
    q.addBindValue(static_cast<qlonglong>(HourStart(row.recordedAt)));
    q.addBindValue(QString::fromStdString(row.station));
    q.addBindValue(QString::fromStdString(row.model));
    q.addBindValue(QString::fromStdString(nodes));
    if (q.exec()) return true;
    error = q.lastError().text();
    return false;
}

}  // namespace zx
