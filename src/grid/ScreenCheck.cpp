/*
 * Judges four figures of an AreaStats (maximum, minimum, range and spread) against their enabled
 * ScreenLimits. Each figure's text goes into the caller's text and, when bit 0 of ViewMode is set,
 * into the matching statistic line. A figure beyond its limit is marked (NG), shown in red, and
 * makes the call return true.
 */
#include "grid/ScreenCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zx::grid {

namespace {

// One figure's text (the format with %lld filled by the figure), formatted on the stack so
// that a frame reuses the capacity of the strings it writes into.
struct FigureText {
    char buffer[64];
    std::size_t size = 0;
    FigureText(const char* format, std::int64_t figure) {
        const int n = std::snprintf(buffer, sizeof buffer, format, static_cast<long long>(figure));
        // snprintf reports the untruncated length, so the size is capped at the buffer minus its
        // terminator; an error gives 0.
        size = n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof buffer - 1);
    }
};

void ShowLine(TextLine& line, const FigureText& t, Colour colour) {
    line.shown = true;
    line.text.assign(t.buffer, t.size);
    line.textColour = colour;
}

struct Figure {
    std::int64_t value;
    std::int32_t enable;
    bool breaks;
    const char* normal;
    const char* ng;
};

}  // namespace

void HideStatisticLine(TextLine& line) {
    line.shown = false;
    line.text.clear();
    // Resetting the colour to red leaves every hidden line in the same state.
    line.textColour = COLOUR_RED;
}

bool RunScreenCheck(const ScreenLimits& limits, const AreaStats& stats, std::array<TextLine, 4>& lines,
                    std::string& text) {
    text.clear();
    const bool showLines = (limits.ViewMode & 1) != 0;
    const std::int64_t range = static_cast<std::int64_t>(stats.max) - stats.min;
    bool failed = false;

    // Maximum, range and spread break when above their limit and minimum when below it; a figure
    // equal to its limit passes. breaks is computed for every figure, but only enabled figures
    // count toward the result.
    const Figure figures[4] = {
        {stats.max, limits.RawdataMaxEnable, limits.RawdataMax < stats.max, "最大值=%lld ", "最大值=%lld(NG) "},
        {stats.min, limits.RawdataMinEnable, stats.min < limits.RawdataMin, "最小值=%lld ", "最小值=%lld(NG) "},
        {range, limits.RawdataRangeEnable, limits.RawdataRange < range, "最大-最小值=%lld ",
         "最大-最小值=%lld(NG) "},
        {stats.spread, limits.RawdataVarianceEnable, limits.RawdataVariance < stats.spread, "均方差=%lld ",
         "均方差=%lld(NG) "},
    };

    for (int i = 0; i < 4; ++i) {
        const Figure& f = figures[i];
        TextLine& line = lines[static_cast<std::size_t>(i)];
        // This branch runs before the enable check, so the ignored spread text is written even
        // when the spread check is disabled.
        if (i == STAT_SPREAD && limits.RawdataRangeDiscardVarianceEnable != 0 &&
            limits.RawdataRangeDiscardVariance >= range) {
            // Range small enough: the spread is shown as ignored and never judged.
            const FigureText t("均方差=%lld(忽略) ", f.value);
            if (showLines) ShowLine(line, t, COLOUR_GREY);
            text.append(t.buffer, t.size);
            continue;
        }
        if (f.enable == 0) {
            HideStatisticLine(line);
            continue;
        }
        const FigureText t(f.breaks ? f.ng : f.normal, f.value);
        failed = failed || f.breaks;
        if (showLines) ShowLine(line, t, f.breaks ? COLOUR_RED : COLOUR_BLUE);
        text.append(t.buffer, t.size);
    }
    if (!showLines)
        for (TextLine& line : lines) HideStatisticLine(line);
    return failed;
}

}  // namespace zx::grid
