/*
 * Renders the shift report as one HTML string from the figures, the per-node statistics and a
 * heading. ShiftReportHtml appends, in this order: the heading, the totals table, failures by
 * cause, an inline SVG failure map, the most-failing nodes with their Cpk, and the capability and
 * drift sections. Each helper returns a finished fragment. Text that comes from the database or
 * the options passes through Escaped, while numbers are formatted directly. The poor and fair CSS
 * classes declared in the page head are the ones CpkCell sets.
 */
#include "app/database/ShiftReportHtml.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "app/NodeHeat.h"

namespace zx {

namespace {

// This is the largest number of rows each node table shows: most-failing, lowest capability and
// most drift.
constexpr std::size_t kTopNodes = 20;
constexpr int kCell = 14;     // px of one node in the map
constexpr int kMargin = 28;   // px for the line numbers

// Replaces the four characters that would break HTML text or a quoted attribute. Every other byte,
// including the bytes of UTF-8 sequences, is copied unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    // The precision comes from the argument, so Fixed(97.456, 1) gives "97.5".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string HexColour(const HeatColour& c) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c.red, c.green, c.blue);
    return colour;
}

// Y lines across, X lines down, as the station's grid shows them.
std::string FailureMapSvg(const ShiftFigures& f) {
    // Y lines become columns and X lines become rows, plus the label margin and 2 px. With 10 Y
    // lines, the width is 28 + 10 × 14 + 2 = 170 px.
    const int width = kMargin + f.yCount * kCell + 2;
    const int height = kMargin + f.xCount * kCell + 2;
    // The largest failure count over all nodes is the scale that FailureHeat colours each cell
    // against; with no failures it stays 0.
    std::int64_t most = 0;
    for (const NodeCount& n : f.nodes) most = std::max(most, n.panels);
    // Builds a dense grid of counts, with zero for nodes that have no failures. Entries outside
    // the grid are dropped. The index is y × xCount + x, the same formula the drawing loop reads
    // back.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(f.xCount) * static_cast<std::size_t>(f.yCount), 0);
    for (const NodeCount& n : f.nodes)
        if (n.x >= 0 && n.y >= 0 && n.x < f.xCount && n.y < f.yCount)
            counts[static_cast<std::size_t>(n.y) * static_cast<std::size_t>(f.xCount) + static_cast<std::size_t>(n.x)] =
                n.panels;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"9\">\n";
    // Only every fourth line gets a label: Y0, Y4, Y8 and so on.
    for (int y = 0; y < f.yCount; y += 4)
        svg += "<text x=\"" + std::to_string(kMargin + y * kCell + 1) + "\" y=\"" + std::to_string(kMargin - 6) +
               "\">Y" + std::to_string(y) + "</text>\n";
    for (int x = 0; x < f.xCount; x += 4)
        svg += "<text x=\"1\" y=\"" + std::to_string(kMargin + x * kCell + 10) + "\">X" + std::to_string(x) +
               "</text>\n";
    for (int y = 0; y < f.yCount; ++y)
        for (int x = 0; x < f.xCount; ++x) {
            const std::int64_t panels = counts[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.xCount) +
                                               static_cast<std::size_t>(x)];
            // The title element gives each cell a hover tooltip showing its node and failure
            // count.
            svg += "<rect x=\"" + std::to_string(kMargin + y * kCell) + "\" y=\"" + std::to_string(kMargin + x * kCell) +
                   "\" width=\"" + std::to_string(kCell) + "\" height=\"" + std::to_string(kCell) + "\" fill=\"" +
                   HexColour(FailureHeat(panels, most)) + "\" stroke=\"#c8c8c8\" stroke-width=\"0.5\"><title>X" +
                   std::to_string(x) + " Y" + std::to_string(y) + ": " + std::to_string(panels) +
                   "</title></rect>\n";
        }
    svg += "</svg>\n";
    return svg;
}

std::string NodeName(std::int32_t x, std::int32_t y) { return "X" + std::to_string(x) + " Y" + std::to_string(y); }

// The start of an hour as the station's local time, "YYYY-MM-DD HH:00".
std::string HourText(std::int64_t hourAt) {
    // localtime_r converts using the time zone of the machine that produces the report, so the
    // hours shown follow that machine's settings.
    const auto seconds = static_cast<std::time_t>(hourAt);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return text;
}

// An absent limit prints as an en dash, the same way an absent Cpk does in CpkCell.
std::string Limit(const std::optional<std::int32_t>& limit) { return limit ? std::to_string(*limit) : "–"; }

// A capability index as a cell, marked below the usual targets (1.33 capable, 1.0 at least).
std::string CpkCell(const std::optional<double>& cpk) {
    if (!cpk) return "<td>–</td>";
    // For example, 0.95 is marked poor, 1.20 is marked fair and 1.40 gets no mark. Exactly 1.0
    // counts as fair, and exactly 1.33 gets no mark.
    const char* mark = *cpk < 1.0 ? " class=\"poor\"" : *cpk < 1.33 ? " class=\"fair\"" : "";
    return std::string("<td") + mark + ">" + Fixed(*cpk, 2) + "</td>";
}

std::string CapabilitySection(const std::vector<NodeStatistics>& nodes) {
    std::string html = "<h2>能力指数最低的节点</h2>\n<p>Cpk = min(上限 − 平均值, 平均值 − 下限) / (3 × 标准差)，"
                       "只有一个限值时取单侧；限值为测试时所用的上下限（最后一个小时的）。读数按整点小时统计：与时段相交的小时整个计入。</p>\n";
    // LowestCapability returns at most kTopNodes nodes. When it returns none, the section ends
    // with a note instead of a table.
    const std::vector<NodeStatistics> lowest = LowestCapability(nodes, kTopNodes);
    if (lowest.empty()) return html + "<p>没有带上下限的读数。</p>\n";
    html += "<table>\n<tr><th>节点</th><th>读数</th><th>平均值</th><th>标准差</th><th>下限</th><th>上限</th>"
            "<th>Cpk</th></tr>\n";
    for (const NodeStatistics& s : lowest)
        html += "<tr><td>" + NodeName(s.x, s.y) + "</td><td>" + std::to_string(s.n) + "</td><td>" + Fixed(s.mean, 1) +
                "</td><td>" + Fixed(s.deviation, 1) + "</td><td>" + Limit(s.lower) + "</td><td>" + Limit(s.upper) +
                "</td>" + CpkCell(s.cpk) + "</tr>\n";
    return html + "</table>\n";
}

std::string DriftSection(const std::vector<NodeStatistics>& nodes) {
    std::string html = "<h2>漂移最大的节点</h2>\n<p>每个节点最后一个与第一个有读数的小时的平均值之差（按整点小时统计）。</p>\n";
    // MostDrift is capped at kTopNodes in the same way, and an empty result gives the note instead
    // of an empty table.
    const std::vector<NodeStatistics> most = MostDrift(nodes, kTopNodes);
    if (most.empty()) return html + "<p>没有两个小时以上的读数。</p>\n";
    html += "<table>\n<tr><th>节点</th><th>第一个小时</th><th>平均值</th><th>最后一个小时</th><th>平均值</th>"
            "<th>漂移</th></tr>\n";
    // A positive drift gets an explicit "+", while a negative one already carries its "-" from
    // Fixed. So a drift of 2.0 shows as "+2.0" and -2.0 as "-2.0".
    for (const NodeStatistics& s : most)
        html += "<tr><td>" + NodeName(s.x, s.y) + "</td><td>" + HourText(s.firstHourAt) + "</td><td>" +
                Fixed(s.firstHourMean, 1) + "</td><td>" + HourText(s.lastHourAt) + "</td><td>" +
                Fixed(s.lastHourMean, 1) + "</td><td>" + (s.Drift() > 0 ? "+" : "") + Fixed(s.Drift(), 1) +
                "</td></tr>\n";
    return html + "</table>\n";
}

}  // namespace

std::string ShiftReportHtml(const ShiftFigures& f, const std::vector<NodeStatistics>& nodes,
                            const ReportHeading& heading) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"zh\">\n<head>\n<meta charset=\"utf-8\">\n<title>Zentrix2 测试报告</title>\n"
        "<style>body{font-family:sans-serif;margin:24px}table{border-collapse:collapse;margin:8px 0 20px}"
        "td,th{border:1px solid #bbb;padding:4px 10px;text-align:right}th{background:#eee}"
        "td:first-child,th:first-child{text-align:left}.poor{background:#f4b0b0}.fair{background:#f8dc9c}</style>\n</head>\n<body>\n";
    html += "<h1>Zentrix2 测试报告</h1>\n<p>" + Escaped(heading.since) + " – " + Escaped(heading.until) +
            (heading.model.empty() ? std::string("，全部型号") : "，型号 " + Escaped(heading.model)) + "<br>数据库：" +
            Escaped(heading.database) + "</p>\n";

    html += "<table>\n<tr><th>测试记录</th><td>" + std::to_string(f.records) + "</td></tr>\n";
    html += "<tr><th>PASS</th><td>" + std::to_string(f.passed) + "</td></tr>\n";
    // FAIL is derived as records minus passed rather than counted on its own: 120 records with 114
    // passed shows 6.
    html += "<tr><th>FAIL</th><td>" + std::to_string(f.records - f.passed) + "</td></tr>\n";
    html += "<tr><th>未稳定即取走</th><td>" + std::to_string(f.unsettled) + "</td></tr>\n";
    html += "<tr><th>一次通过率</th><td>" + Fixed(100.0 * f.FirstPassYield(), 1) + " %（" +
            std::to_string(f.firstPassed) + " / " + std::to_string(f.firstTests) + "）</td></tr>\n";
    html += "<tr><th>每小时产品数</th><td>" + Fixed(f.PanelsPerHour(), 1) + "</td></tr>\n</table>\n";

    html += "<h2>失败原因</h2>\n<table>\n<tr><th>原因</th><th>产品数</th></tr>\n";
    for (const CauseCount& c : f.causes)
        html += "<tr><td>" + Escaped(c.cause) + "</td><td>" + std::to_string(c.panels) + "</td></tr>\n";
    html += "</table>\n";

    html += "<h2>节点失败分布</h2>\n";
    // An empty grid would draw only a bare margin, so a note is shown instead of the map.
    if (f.xCount > 0 && f.yCount > 0)
        html += FailureMapSvg(f);
    else
        html += "<p>没有测试记录。</p>\n";

    // Maps each node's (x, y) to its Cpk so that the failing-node table can show capability. The
    // statistics and the failure counts are separate lists, matched only by coordinates.
    std::map<std::pair<std::int32_t, std::int32_t>, std::optional<double>> cpk;
    for (const NodeStatistics& s : nodes) cpk[{s.x, s.y}] = s.cpk;
    html += "<h2>失败最多的节点</h2>\n<table>\n<tr><th>节点</th><th>失败产品数</th><th>Cpk</th></tr>\n";
    // Takes the first kTopNodes entries in the order f.nodes holds them. A failing node with no
    // statistics gets the dash cell.
    for (std::size_t i = 0; i < f.nodes.size() && i < kTopNodes; ++i) {
        const auto found = cpk.find({f.nodes[i].x, f.nodes[i].y});
        html += "<tr><td>" + NodeName(f.nodes[i].x, f.nodes[i].y) + "</td><td>" + std::to_string(f.nodes[i].panels) +
                "</td>" + CpkCell(found == cpk.end() ? std::nullopt : found->second) + "</tr>\n";
    }
    html += "</table>\n";
    html += CapabilitySection(nodes);
    html += DriftSection(nodes);
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace zx
