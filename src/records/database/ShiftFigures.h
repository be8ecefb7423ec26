#pragma once
// The figures of a span of records, counted by the database itself (the same SQL on an SQLite
// file and on the line's PostgreSQL server): panels and verdicts, first-pass yield, panels per
// hour, failing panels by cause, and how often each node failed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/database/RecordDatabase.h"

namespace zx {

struct ShiftSpan {
    std::int64_t since = 0;  // epoch seconds, inclusive
    std::int64_t until = 0;  // epoch seconds, inclusive
    std::string model;       // empty: every product model
};

struct CauseCount {
    std::string cause;
    std::int64_t panels = 0;
};

struct NodeCount {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int64_t panels = 0;
};

struct ShiftFigures {
    std::int64_t records = 0;
    std::int64_t passed = 0;
    std::int64_t unsettled = 0;    // products taken away before their verdict was stable
    std::int64_t firstTests = 0;   // records that were a panel's first test (no earlier record of its code)
    std::int64_t firstPassed = 0;  // of those, passed
    std::int64_t firstAt = 0;      // epoch seconds of the first and the last record
    std::int64_t lastAt = 0;
    std::int32_t xCount = 0;       // the largest matrix among the records
    std::int32_t yCount = 0;
    // Of settled records only: an unsettled one's frame is of the moment the product was taken away.
    std::vector<CauseCount> causes;      // by cause name
    std::vector<NodeCount> nodes;        // nodes that failed, most failures first, then by y, x

    // Passed first tests per first test (0 without records). A record without a scanned code
    // is always a panel's first test.
    double FirstPassYield() const;
    // Records per hour between the first and the last record (0 with fewer than two).
    double PanelsPerHour() const;
};

// None on a failure of the database (its text in `error`).
std::optional<ShiftFigures> QueryShiftFigures(RecordDatabase& db, const ShiftSpan& span, std::string& error);
// The product models of every record in the database, sorted; none on a failure.
std::optional<std::vector<std::string>> QueryModels(RecordDatabase& db, std::string& error);

}  // namespace zx
