#include "app/database/ShiftReportHtml.h"

#include <algorithm>
#include <cstdio>

#include "app/NodeHeat.h"

namespace zx {

namespace {

constexpr std::size_t kTopNodes = 20;
constexpr int kCell = 14;     // px of one node in the map
constexpr int kMargin = 28;   // px for the line numbers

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
    const int width = kMargin + f.yCount * kCell + 2;
    const int height = kMargin + f.xCount * kCell + 2;
    std::int64_t most = 0;
    for (const NodeCount& n : f.nodes) most = std::max(most, n.panels);
    std::vector<std::int64_t> counts(static_cast<std::size_t>(f.xCount) * static_cast<std::size_t>(f.yCount), 0);
    for (const NodeCount& n : f.nodes)
        if (n.x >= 0 && n.y >= 0 && n.x < f.xCount && n.y < f.yCount)
            counts[static_cast<std::size_t>(n.y) * static_cast<std::size_t>(f.xCount) + static_cast<std::size_t>(n.x)] =
                n.panels;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"9\">\n";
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
            svg += "<rect x=\"" + std::to_string(kMargin + y * kCell) + "\" y=\"" + std::to_string(kMargin + x * kCell) +
                   "\" width=\"" + std::to_string(kCell) + "\" height=\"" + std::to_string(kCell) + "\" fill=\"" +
                   HexColour(FailureHeat(panels, most)) + "\" stroke=\"#c8c8c8\" stroke-width=\"0.5\"><title>X" +
                   std::to_string(x) + " Y" + std::to_string(y) + ": " + std::to_string(panels) +
                   "</title></rect>\n";
        }
    svg += "</svg>\n";
    return svg;
}

}  // namespace

std::string ShiftReportHtml(const ShiftFigures& f, const ReportHeading& heading) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"zh\">\n<head>\n<meta charset=\"utf-8\">\n<title>Zentrix2 测试报告</title>\n"
        "<style>body{font-family:sans-serif;margin:24px}table{border-collapse:collapse;margin:8px 0 20px}"
        "td,th{border:1px solid #bbb;padding:4px 10px;text-align:right}th{background:#eee}"
        "td:first-child,th:first-child{text-align:left}</style>\n</head>\n<body>\n";
    html += "<h1>Zentrix2 测试报告</h1>\n<p>" + Escaped(heading.since) + " – " + Escaped(heading.until) +
            (heading.model.empty() ? std::string("，全部型号") : "，型号 " + Escaped(heading.model)) + "<br>数据库：" +
            Escaped(heading.database) + "</p>\n";

    html += "<table>\n<tr><th>测试记录</th><td>" + std::to_string(f.records) + "</td></tr>\n";
    html += "<tr><th>PASS</th><td>" + std::to_string(f.passed) + "</td></tr>\n";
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
    if (f.xCount > 0 && f.yCount > 0)
        html += FailureMapSvg(f);
    else
        html += "<p>没有测试记录。</p>\n";

    html += "<h2>失败最多的节点</h2>\n<table>\n<tr><th>节点</th><th>失败产品数</th></tr>\n";
    for (std::size_t i = 0; i < f.nodes.size() && i < kTopNodes; ++i)
        html += "<tr><td>X" + std::to_string(f.nodes[i].x) + " Y" + std::to_string(f.nodes[i].y) + "</td><td>" +
                std::to_string(f.nodes[i].panels) + "</td></tr>\n";
    html += "</table>\n</body>\n</html>\n";
    return html;
}

}  // namespace zx
