#pragma once
// Each node's readings over a span, from the hourly node statistics (aggregated by the database
// itself, the same SQL on an SQLite file and on the line's PostgreSQL server): how many, their
// mean and standard deviation, the mean of the first and of the last hour with readings (a
// fixture contact going bad drifts on every panel), the node's limits and its capability index.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/database/RecordDatabase.h"
#include "records/database/ShiftFigures.h"

namespace zx {

struct NodeStatistics {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int64_t n = 0;              // readings of the node in the span
    double mean = 0.0;
    double deviation = 0.0;          // standard deviation (n − 1 in the divisor); 0 below two readings
    std::int64_t firstHourAt = 0;    // the first and the last hour with readings (their start, epoch seconds)
    double firstHourMean = 0.0;
    std::int64_t lastHourAt = 0;
    double lastHourMean = 0.0;
    // The limits the node was judged against in its last hour (over several stations: the
    // tightest); none where no record of that hour carried one.
    std::optional<std::int32_t> lower;
    std::optional<std::int32_t> upper;
    // min(upper − mean, mean − lower) / (3 × deviation), one-sided with one limit; none without
    // limits or without spread (fewer than two readings, or all equal).
    std::optional<double> cpk;

    double Drift() const { return lastHourMean - firstHourMean; }
};

// The capability index of a node's readings against its limits (see NodeStatistics::cpk).
std::optional<double> CapabilityIndex(double mean, double deviation, std::optional<std::int32_t> lower,
                                      std::optional<std::int32_t> upper);

// The `count` nodes of lowest capability index (nodes without one left out), lowest first; and
// the `count` nodes whose mean moved most between their first and last hour (either way; nodes
// with readings in one hour only left out), most first. Ties by y, then x.
std::vector<NodeStatistics> LowestCapability(const std::vector<NodeStatistics>& nodes, std::size_t count);
std::vector<NodeStatistics> MostDrift(const std::vector<NodeStatistics>& nodes, std::size_t count);

// Every node with readings in the span (hours that overlap it: the statistics are hourly), by
// y, then x. None on a failure of the database (its text in `error`).
std::optional<std::vector<NodeStatistics>> QueryNodeStatistics(RecordDatabase& db, const ShiftSpan& span,
                                                               std::string& error);

}  // namespace zx
