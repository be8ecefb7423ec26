/*
 * Turns the grid's last judged frame into a database record row and converts the row's parts into
 * storable form. FillFrame walks every node in row order: it copies each reading, derives the
 * node's limits through LimitsOf and Tighten, and lists its failures through AddCauses. The caller
 * must already hold the grid's lock. The time helpers give the record's text and epoch seconds.
 * The Pack/Unpack pairs turn readings and limits into little-endian byte strings and back, and
 * they return an empty result for a length that does not fit.
 */
#include "records/RecordRow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace zx {

namespace {

// In the order the database returns them: by cause name.
void AddCauses(const grid::GridNode& node, std::int32_t x, std::int32_t y, std::vector<NodeFailure>& out) {
    using namespace grid;
    if (node.failCauses & FC_ADJACENT) out.push_back({x, y, "adjacent"});
    if (node.failCauses & FC_THRESHOLD_HIGH) out.push_back({x, y, "high"});
    if (node.failCauses & FC_THRESHOLD_LOW) out.push_back({x, y, "low"});
    // Both sample flags map to one "sample" entry, so a node over either sample limit, or both,
    // adds it only once.
    if (node.failCauses & (FC_SAMPLE_LOW | FC_SAMPLE_HIGH)) out.push_back({x, y, "sample"});
    // "short" is taken from the status bits rather than from failCauses.
    if (node.status & NS_SHORT_ANY) out.push_back({x, y, "short"});
}

// The first limit found is taken as it is; each later one keeps the stricter value. For example,
// panelLower 100 and then sampleLower 120 give a lower limit of 120, and panelUpper 900 and then
// sampleUpper 850 give an upper limit of 850.
void Tighten(std::optional<std::int32_t>& limit, std::int32_t value, bool lower) {
    if (!limit) limit = value;
    else limit = lower ? std::max(*limit, value) : std::min(*limit, value);
}

// The limits the node loop compares this node's reading with (the same conditions).
NodeLimits LimitsOf(const grid::GridData& data, const grid::GridNode& node, int y, int x) {
    using namespace grid;
    NodeLimits limits;
    const bool panel = (node.status & NS_TOUCH) != 0;
    const bool key = (node.status & NS_KEY) != 0;
    // A node is tested only when it lies in the touch or key area and has no NS_MASK bit; an
    // untested node returns with both limits empty.
    limits.tested = (panel || key) && (node.status & NS_MASK) == 0;
    if (!limits.tested) return limits;
    const bool threshold = (data.testMode & TM_THRESHOLD) != 0;
    const bool sample = (data.testMode & TM_SAMPLE) != 0;
    // A side whose check bit is clear gets no limit at all, even if threshold or sample values are
    // set for it.
    if (data.checkMask & CHK_LOW) {
        if (threshold && panel) Tighten(limits.lower, data.panelLower, true);
        if (threshold && key) Tighten(limits.lower, data.keyLower, true);
        if (sample) Tighten(limits.lower, data.sampleLower[y][x], true);
    }
    if (data.checkMask & CHK_HIGH) {
        if (threshold && panel) Tighten(limits.upper, data.panelUpper, false);
        if (threshold && key) Tighten(limits.upper, data.keyUpper, false);
        if (sample) Tighten(limits.upper, data.sampleUpper[y][x], false);
    }
    return limits;
}

void PutInt32(std::string& bytes, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // The low byte is written first, so -2 becomes the bytes FE FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
}

std::int32_t GetInt32(const std::string& bytes, std::size_t at) {
    std::uint32_t u = 0;
    // Each byte goes through unsigned char before it is widened, so a byte of 0x80 or more is not
    // sign-extended into the higher bits; the caller must leave four bytes from `at`.
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return static_cast<std::int32_t>(u);
}

}  // namespace

void FillFrame(const grid::GridData& data, RecordRow& row) {
    row.yCount = data.YCount();
    row.xCount = data.XCount();
    row.readings.clear();
    row.failures.clear();
    row.limits.clear();
    // Both vectors get one slot per node, xCount × yCount, because every node adds exactly one
    // reading and one limits entry.
    row.readings.reserve(static_cast<std::size_t>(row.yCount) * static_cast<std::size_t>(row.xCount));
    row.limits.reserve(row.readings.capacity());
    // The loop runs y outer and x inner, which makes a reading's index y × xCount + x.
    for (int y = 0; y < row.yCount; ++y)
        for (int x = 0; x < row.xCount; ++x) {
            const grid::GridNode& node = data.nodes[y][x];
            row.readings.push_back(node.value);
            row.limits.push_back(LimitsOf(data, node, y, x));
            // Only judged failures count: a node whose causes are left from an earlier frame
            // is not marked low or high any more.
            if (node.status & (grid::NS_LOW | grid::NS_HIGH | grid::NS_SHORT_ANY)) AddCauses(node, x, y, row.failures);
        }
}

std::string FormatLocalTime(const LocalTime& t) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text.data();
}

std::int64_t EpochSeconds(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // the zone's own rule for that day
    // mktime reads the fields as local time and normalises out-of-range values; it returns -1 when
    // the time cannot be represented.
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::string PackReadings(const std::vector<std::int32_t>& readings) {
    std::string bytes;
    bytes.reserve(readings.size() * 4);
    for (std::int32_t v : readings) PutInt32(bytes, v);
    return bytes;
}

std::vector<std::int32_t> UnpackReadings(const std::string& bytes) {
    std::vector<std::int32_t> readings;
    // A length that is not a multiple of 4 gives an empty vector rather than a partial one.
    if (bytes.size() % 4 != 0) return readings;
    readings.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) readings.push_back(GetInt32(bytes, i));
    return readings;
}

std::string PackLimits(const std::vector<NodeLimits>& limits) {
    std::string bytes;
    bytes.reserve(limits.size() * 9);
    for (const NodeLimits& l : limits) {
        // The flag bits are 1 tested, 2 lower present and 4 upper present. An absent limit is
        // written as 0, so every node takes 9 bytes. For example, a tested node with only lower 50
        // gives flags 3, then 50, then 0.
        bytes.push_back(static_cast<char>((l.tested ? 1 : 0) | (l.lower ? 2 : 0) | (l.upper ? 4 : 0)));
        PutInt32(bytes, l.lower.value_or(0));
        PutInt32(bytes, l.upper.value_or(0));
    }
    return bytes;
}

std::vector<NodeLimits> UnpackLimits(const std::string& bytes) {
    std::vector<NodeLimits> limits;
    if (bytes.size() % 9 != 0) return limits;
    limits.reserve(bytes.size() / 9);
    for (std::size_t i = 0; i < bytes.size(); i += 9) {
        const auto flags = static_cast<unsigned char>(bytes[i]);
        NodeLimits l;
        l.tested = (flags & 1) != 0;
        // The stored 0 of an absent limit is ignored, so the optional stays empty.
        if (flags & 2) l.lower = GetInt32(bytes, i + 1);
        if (flags & 4) l.upper = GetInt32(bytes, i + 5);
        limits.push_back(l);
    }
    return limits;
}

}  // namespace zx
