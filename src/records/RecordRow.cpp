#include "records/RecordRow.h"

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
    if (node.failCauses & (FC_SAMPLE_LOW | FC_SAMPLE_HIGH)) out.push_back({x, y, "sample"});
    if (node.status & NS_SHORT_ANY) out.push_back({x, y, "short"});
}

}  // namespace

void FillFrame(const grid::GridData& data, RecordRow& row) {
    row.yCount = data.YCount();
    row.xCount = data.XCount();
    row.readings.clear();
    row.failures.clear();
    row.readings.reserve(static_cast<std::size_t>(row.yCount) * static_cast<std::size_t>(row.xCount));
    for (int y = 0; y < row.yCount; ++y)
        for (int x = 0; x < row.xCount; ++x) {
            const grid::GridNode& node = data.nodes[y][x];
            row.readings.push_back(node.value);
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
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::string PackReadings(const std::vector<std::int32_t>& readings) {
    std::string bytes;
    bytes.reserve(readings.size() * 4);
    for (std::int32_t v : readings) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
    return bytes;
}

std::vector<std::int32_t> UnpackReadings(const std::string& bytes) {
    std::vector<std::int32_t> readings;
    if (bytes.size() % 4 != 0) return readings;
    readings.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
        readings.push_back(static_cast<std::int32_t>(u));
    }
    return readings;
}

}  // namespace zx
