/*
 * Computes the figures of a span of records, optionally for one model, with four queries on one
 * connection: totals, first tests, failing causes and failing nodes. The last two count records,
 * not failure rows, and read settled records only. Every query uses the same span condition and
 * bind order. The first query that fails ends the call with its error text. QueryModels lists
 * every stored model, whatever the span.
 */
#include "records/database/ShiftFigures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace zx {

namespace {

// The records of the span: "t" is test_records.
QString SpanCondition(const ShiftSpan& span) {
    // Both ends are inclusive. BindSpan binds the placeholders in this order, and the queries
    // append only text without placeholders after this condition, so the positional binds stay in
    // line.
    QString condition = "t.recorded_at >= ? AND t.recorded_at <= ?";
    if (!span.model.empty()) condition += " AND t.model = ?";
    return condition;
}

void BindSpan(QSqlQuery& q, const ShiftSpan& span) {
    q.addBindValue(static_cast<qlonglong>(span.since));
    q.addBindValue(static_cast<qlonglong>(span.until));
    if (!span.model.empty()) q.addBindValue(QString::fromStdString(span.model));
}

// Why panels failed, node by node, is asked of settled records only: a product taken away before
// its verdict was stable is recorded with the frame of that moment, often of an empty fixture
// on which every node is low, which says nothing about the panel or the fixture.
const QString kSettled = " AND t.settled = 1";

// One failing record, whatever the number of its failing nodes.
const QString kRecordKey = "CAST(f.counter AS TEXT) || ':' || CAST(f.recorded_at AS TEXT) || ':' || f.station";
// Ends in WHERE so that the span condition follows. The join on the full key lets the span and
// model be taken from each failure's record.
const QString kFailuresOfSpan =
    " FROM node_failures f JOIN test_records t ON t.station = f.station AND t.counter = f.counter"
    " AND t.recorded_at = f.recorded_at WHERE ";

// An empty driver text is replaced, so a failure always leaves error non-empty.
bool Run(QSqlQuery& q, std::string& error) {
    if (q.exec()) return true;
    error = q.lastError().text().toStdString();
    if (error.empty()) error = "the query failed";
    return false;
}

}  // namespace

double ShiftFigures::FirstPassYield() const {
    // 0 when there are no first tests; 45 passes out of 50 first tests give 0.9.
    return firstTests > 0 ? static_cast<double>(firstPassed) / static_cast<double>(firstTests) : 0.0;
}

double ShiftFigures::PanelsPerHour() const {
    if (records < 2 || lastAt <= firstAt) return 0.0;
    // The number of records minus one, as intervals, over the seconds between first and last: 11
    // records over 1800 s give 10 × 3600 / 1800 = 20.
    return static_cast<double>(records - 1) * 3600.0 / static_cast<double>(lastAt - firstAt);
}

std::optional<ShiftFigures> QueryShiftFigures(RecordDatabase& db, const ShiftSpan& span, std::string& error) {
    // Opens the connection itself when it is not open; a failure to open returns the connection's
    // error.
    if (!db.IsOpen() && !db.Open()) {
        error = db.LastError();
        return std::nullopt;
    }
    ShiftFigures figures;
    const QString where = SpanCondition(span);

    QSqlQuery totals(db.Sql());
    totals.prepare("SELECT COUNT(*), SUM(CASE WHEN t.verdict = 'PASS' THEN 1 ELSE 0 END),"
                   " SUM(CASE WHEN t.settled = 0 THEN 1 ELSE 0 END), MIN(t.recorded_at), MAX(t.recorded_at),"
                   " MAX(t.x_count), MAX(t.y_count) FROM test_records t WHERE " + where);
    BindSpan(totals, span);
    // An aggregate query always returns one row. Over an empty span, the SUM, MIN and MAX values
    // are NULL and read as 0.
    if (!Run(totals, error) || !totals.next()) return std::nullopt;
    figures.records = totals.value(0).toLongLong();
    figures.passed = totals.value(1).toLongLong();
    figures.unsettled = totals.value(2).toLongLong();
    figures.firstAt = totals.value(3).toLongLong();
    figures.lastAt = totals.value(4).toLongLong();
    figures.xCount = totals.value(5).toInt();
    figures.yCount = totals.value(6).toInt();

    QSqlQuery first(db.Sql());
    // A record is a first test when it has no scanned code, or when no earlier record in the whole
    // table has the same code. So a panel tested before the span, or as another model, is not a
    // first test within it. Two records with the same code and the same time both count.
    first.prepare("SELECT COUNT(*), SUM(CASE WHEN t.verdict = 'PASS' THEN 1 ELSE 0 END) FROM test_records t WHERE " +
                  where +
                  " AND (t.scanner = '' OR NOT EXISTS (SELECT 1 FROM test_records e"
                  " WHERE e.scanner = t.scanner AND e.recorded_at < t.recorded_at))");
    BindSpan(first, span);
    if (!Run(first, error) || !first.next()) return std::nullopt;
    figures.firstTests = first.value(0).toLongLong();
    figures.firstPassed = first.value(1).toLongLong();

    QSqlQuery causes(db.Sql());
    // For each cause, the number of distinct settled records of the span that failed for it; a
    // record failing at many nodes for one cause counts once.
    causes.prepare("SELECT f.cause, COUNT(DISTINCT " + kRecordKey + ")" + kFailuresOfSpan + where + kSettled +
                   " GROUP BY f.cause ORDER BY f.cause");
    BindSpan(causes, span);
    if (!Run(causes, error)) return std::nullopt;
    while (causes.next())
        figures.causes.push_back({causes.value(0).toString().toStdString(), causes.value(1).toLongLong()});

    QSqlQuery nodes(db.Sql());
    // For each node, how many distinct settled records failed there for any cause. The most common
    // come first, with ties ordered by y, then x.
    nodes.prepare("SELECT f.x, f.y, COUNT(DISTINCT " + kRecordKey + ") AS panels" + kFailuresOfSpan + where +
                  kSettled + " GROUP BY f.x, f.y ORDER BY panels DESC, f.y, f.x");
    BindSpan(nodes, span);
    if (!Run(nodes, error)) return std::nullopt;
    while (nodes.next())
        figures.nodes.push_back({nodes.value(0).toInt(), nodes.value(1).toInt(), nodes.value(2).toLongLong()});
    return figures;
}

std::optional<std::vector<std::string>> QueryModels(RecordDatabase& db, std::string& error) {
    if (!db.IsOpen() && !db.Open()) {
        error = db.LastError();
        return std::nullopt;
    }
    QSqlQuery q(db.Sql());
    // Covers the whole table, not a span.
    q.prepare("SELECT DISTINCT model FROM test_records ORDER BY model");
    if (!Run(q, error)) return std::nullopt;
    std::vector<std::string> models;
    while (q.next()) models.push_back(q.value(0).toString().toStdString());
    return models;
}

}  // namespace zx
