#include "records/database/NodeStatistics.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace zx {

namespace {

// Per node over the span's hours in one pass, then the rows of each node's first and last hour
// summed over the stations (and their limits: the tightest). Grouping every hour of every node
// first and joining that back costs twice as much on a month of records. Counts and sums are
// cast, as PostgreSQL's SUM of a BIGINT is a NUMERIC.
QString StatisticsQuery(const ShiftSpan& span) {
    const QString model = span.model.empty() ? QString() : QStringLiteral(" AND s.model = ?");
    return QStringLiteral(
               "WITH nodes AS (SELECT s.x, s.y, SUM(s.n) AS n, SUM(s.reading_sum) AS total,"
               " SUM(s.reading_squares) AS squares, MIN(s.hour_at) AS first_hour, MAX(s.hour_at) AS last_hour"
               " FROM node_hour_stats s WHERE s.hour_at > ? AND s.hour_at <= ?%1 GROUP BY s.x, s.y),"
               " ends AS (SELECT s.x, s.y, s.hour_at, SUM(s.n) AS n, SUM(s.reading_sum) AS total,"
               " MAX(s.lower_limit) AS lower_limit, MIN(s.upper_limit) AS upper_limit"
               " FROM nodes d JOIN node_hour_stats s ON s.hour_at IN (d.first_hour, d.last_hour)"
               " AND s.x = d.x AND s.y = d.y%1 GROUP BY s.x, s.y, s.hour_at)"
               " SELECT d.x, d.y, CAST(d.n AS BIGINT), CAST(d.total AS BIGINT), d.squares,"
               " d.first_hour, CAST(f.n AS BIGINT), CAST(f.total AS BIGINT),"
               " d.last_hour, CAST(l.n AS BIGINT), CAST(l.total AS BIGINT), l.lower_limit, l.upper_limit"
               " FROM nodes d"
               " JOIN ends f ON f.x = d.x AND f.y = d.y AND f.hour_at = d.first_hour"
               " JOIN ends l ON l.x = d.x AND l.y = d.y AND l.hour_at = d.last_hour"
               " ORDER BY d.y, d.x")
        .arg(model);
}

double MeanOf(const QVariant& total, const QVariant& n) {
    const auto count = n.toLongLong();
    return count > 0 ? static_cast<double>(total.toLongLong()) / static_cast<double>(count) : 0.0;
}

std::optional<std::int32_t> LimitOf(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    return static_cast<std::int32_t>(value.toLongLong());
}

}  // namespace

std::optional<double> CapabilityIndex(double mean, double deviation, std::optional<std::int32_t> lower,
                                      std::optional<std::int32_t> upper) {
    if (!(deviation > 0.0) || (!lower && !upper)) return std::nullopt;
    double margin = INFINITY;
    if (upper) margin = std::min(margin, static_cast<double>(*upper) - mean);
    if (lower) margin = std::min(margin, mean - static_cast<double>(*lower));
    return margin / (3.0 * deviation);
}

namespace {

// The first `count` of `nodes` kept by `keep`, ordered by `before` (a stable sort: the query's
// order by y, then x, breaks ties).
template <class Keep, class Before>
std::vector<NodeStatistics> FirstOf(const std::vector<NodeStatistics>& nodes, std::size_t count, Keep keep,
                                    Before before) {
    std::vector<NodeStatistics> kept;
    std::copy_if(nodes.begin(), nodes.end(), std::back_inserter(kept), keep);
    std::stable_sort(kept.begin(), kept.end(), before);
    if (kept.size() > count) kept.resize(count);
    return kept;
}

}  // namespace

std::vector<NodeStatistics> LowestCapability(const std::vector<NodeStatistics>& nodes, std::size_t count) {
    return FirstOf(
        nodes, count, [](const NodeStatistics& s) { return s.cpk.has_value(); },
        [](const NodeStatistics& a, const NodeStatistics& b) { return *a.cpk < *b.cpk; });
}

std::vector<NodeStatistics> MostDrift(const std::vector<NodeStatistics>& nodes, std::size_t count) {
    return FirstOf(
        nodes, count, [](const NodeStatistics& s) { return s.lastHourAt > s.firstHourAt; },
        [](const NodeStatistics& a, const NodeStatistics& b) { return std::abs(a.Drift()) > std::abs(b.Drift()); });
}

std::optional<std::vector<NodeStatistics>> QueryNodeStatistics(RecordDatabase& db, const ShiftSpan& span,
                                                               std::string& error) {
    if (!db.IsOpen() && !db.Open()) {
        error = db.LastError();
        return std::nullopt;
    }
    QSqlQuery q(db.Sql());
    q.prepare(StatisticsQuery(span));
    // Every hour that overlaps the span.
    q.addBindValue(static_cast<qlonglong>(span.since - 3600));
    q.addBindValue(static_cast<qlonglong>(span.until));
    if (!span.model.empty()) {  // in both parts of the query
        q.addBindValue(QString::fromStdString(span.model));
        q.addBindValue(QString::fromStdString(span.model));
    }
    if (!q.exec()) {
        error = q.lastError().text().toStdString();
        if (error.empty()) error = "the query failed";
        return std::nullopt;
    }
    std::vector<NodeStatistics> nodes;
    while (q.next()) {
        NodeStatistics s;
        s.x = q.value(0).toInt();
        s.y = q.value(1).toInt();
        s.n = q.value(2).toLongLong();
        const double total = static_cast<double>(q.value(3).toLongLong());
        const double squares = q.value(4).toDouble();
        s.mean = s.n > 0 ? total / static_cast<double>(s.n) : 0.0;
        if (s.n > 1) {
            // Σv² − (Σv)²/n in long double: the two terms are close for a steady node.
            const long double count = static_cast<long double>(s.n);
            const long double sum = static_cast<long double>(q.value(3).toLongLong());
            const long double spread = static_cast<long double>(squares) - sum * sum / count;
            s.deviation = static_cast<double>(std::sqrt(std::max<long double>(spread, 0.0L) / (count - 1.0L)));
        }
        s.firstHourAt = q.value(5).toLongLong();
        s.firstHourMean = MeanOf(q.value(7), q.value(6));
        s.lastHourAt = q.value(8).toLongLong();
        s.lastHourMean = MeanOf(q.value(10), q.value(9));
        s.lower = LimitOf(q.value(11));
        s.upper = LimitOf(q.value(12));
        s.cpk = CapabilityIndex(s.mean, s.deviation, s.lower, s.upper);
        nodes.push_back(s);
    }
    return nodes;
}

}  // namespace zx
