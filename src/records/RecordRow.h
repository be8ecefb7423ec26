#pragma once
// A test record as the records database keeps it: who, when, what was scanned, the verdict,
// and the panel's whole judged frame with every failing node and why it failed. Built from the
// grid when a record is written; the record file stays the record of reference.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grid/GridData.h"
#include "records/LocalTime.h"

namespace zx {

// Why a node failed: "low" / "high" (its thresholds), "sample" (its sample limits),
// "adjacent" (a neighbour too far from it), "short" (on a line the self test found shorted).
struct NodeFailure {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string cause;
    friend bool operator==(const NodeFailure&, const NodeFailure&) = default;
};

// What the station judged a node against in a record's frame: its thresholds (of the touch or
// the key area, both for a node of both areas) and, with the sample test on, its sample limits;
// where several apply, the tightest. No limit on a side the frame did not check (difference
// mode) or with only the adjacent test on. An untested node (outside both areas, or masked) is
// left out of the node statistics.
struct NodeLimits {
    bool tested = false;
    std::optional<std::int32_t> lower;  // a reading below it fails
    std::optional<std::int32_t> upper;  // a reading above it fails
    friend bool operator==(const NodeLimits&, const NodeLimits&) = default;
};

struct RecordRow {
    std::string station;         // the station's name (its host name unless set)
    std::int64_t counter = 0;    // the record's number, as in its file
    std::int64_t recordedAt = 0; // seconds since the epoch of the record's local time
    std::string localTime;       // "YYYY-MM-DD HH:MM:SS", as the record file prints it
    std::string model;           // product model (UTF-8)
    std::string scanner;         // scanned code (UTF-8), empty without one
    std::string verdict;         // "PASS" or "FAIL"
    bool settled = true;         // false: the product was taken away before its verdict settled
    std::uint32_t testMode = 0;
    std::uint32_t trigger = 0;
    std::int32_t xCount = 0;
    std::int32_t yCount = 0;
    std::vector<std::int32_t> readings;  // the judged readings, index y × xCount + x
    std::vector<NodeFailure> failures;   // ordered by y, x, cause name
    // Per node, index as readings; empty when not known (a record read back from its file: its
    // file shows only the tested nodes' readings, 0 for the others).
    std::vector<NodeLimits> limits;
    friend bool operator==(const RecordRow&, const RecordRow&) = default;
};

// The readings, limits and failing nodes of the grid's last judged frame (the caller holds its lock).
void FillFrame(const grid::GridData& data, RecordRow& row);

// "YYYY-MM-DD HH:MM:SS" and the epoch seconds of a local time (in the machine's time zone).
std::string FormatLocalTime(const LocalTime& time);
std::int64_t EpochSeconds(const LocalTime& time);

// Readings as little-endian 32-bit integers, and back (empty on a length that is not a multiple of 4).
std::string PackReadings(const std::vector<std::int32_t>& readings);
std::vector<std::int32_t> UnpackReadings(const std::string& bytes);
// Limits as 9 bytes a node (flags: 1 tested, 2 lower, 4 upper; then lower and upper as above),
// and back (empty on a length that is not a multiple of 9).
std::string PackLimits(const std::vector<NodeLimits>& limits);
std::vector<NodeLimits> UnpackLimits(const std::string& bytes);

}  // namespace zx
