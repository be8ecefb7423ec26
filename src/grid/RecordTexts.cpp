/*
 * Builds the two record texts from the grid: a test-mode sentence followed by short-circuit notes,
 * and a comma-separated dump of the raw readings.
 */
#include "grid/RecordTexts.h"

#include <cstdio>

namespace zx::grid {

namespace {

std::string Format(const char* format, int value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    // A formatting error (n ≤ 0) gives an empty string.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string ModeSummaryText(std::uint32_t testMode, std::uint32_t shorts, const std::string& previous) {
    std::string text = previous;
    if (testMode & TM_THRESHOLD)
        text = "测试模式为上下限模式 ";
    else if (testMode & TM_SAMPLE)
        text = "测试模式为阈值模式 ";
    else if (testMode & TM_ADJACENT)
        text = "测试模式为相邻点比对模式 ";
    const int xByte = static_cast<int>(shorts & 0xFF);
    const int yByte = static_cast<int>((shorts >> 8) & 0xFF);
    // Example: shorts 0x0305 has low byte 5 and second byte 3, so the text names X4 and Y2.
    if (xByte != 0) text += Format("X有短路,短路点在X%d", xByte - 1);
    if (yByte != 0) text += Format("Y有短路,短路点在Y%d", yByte - 1);
    return text;
}

std::string RawDataText(const GridData& data) {
    std::string text;
    const int yCount = data.YCount();
    const int xCount = data.XCount();
    // Reserves about six characters per node plus some slack, so appending rarely reallocates.
    text.reserve(static_cast<std::size_t>(yCount) * static_cast<std::size_t>(xCount) * 6 + 16);
    for (int x = 0; x < xCount; ++x) {
        for (int y = 0; y < yCount; ++y) {
            const GridNode& n = data.Node(y, x);
            if ((n.status & (NS_TOUCH | NS_KEY)) && n.raw != 0) text += std::to_string(n.raw);
            // A node with no reading still gets its separator, so every line has yCount fields.
            text += (y + 1 < yCount) ? "," : " ";
        }
        text += '\n';
    }
    return text;
}

}  // namespace zx::grid
