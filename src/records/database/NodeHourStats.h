#pragma once
// The hourly statistics of each node's readings (table node_hour_stats): a record adds its
// tested nodes' readings to the row of its hour, station, product model and node — one reading
// more, its value to the sum, its square to the sum of squares — and sets the node's limits.
// SQL can then aggregate readings that a record keeps only as a blob.

#include <QSqlDatabase>
#include <QString>
#include <cstdint>

#include "records/RecordRow.h"
#include "records/database/RecordSchema.h"

namespace zx {

// The start of the hour (UTC) a time falls in, epoch seconds.
std::int64_t HourStart(std::int64_t epochSeconds);

// Adds the record to the statistics, on the connection's open transaction (the caller adds a
// record once: only when its row was new). A node counts when its reading is not 0 (a node
// reading 0 is exempt from the tests; a record file shows no reading for untested nodes) and,
// where the record carries its limits, when it was tested. A record without limits (read from
// its file) leaves the limits of the hour as they were.
bool AddToNodeHourStats(QSqlDatabase& db, SqlDialect dialect, const RecordRow& row, QString& error);

}  // namespace zx
