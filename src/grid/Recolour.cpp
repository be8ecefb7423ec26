/*
 * Maps grid node values onto the palette. RecolourNodes gathers a value range for each colour
 * group and replaces those ranges according to the test mode. It turns each range into a scale
 * with RangeScale, then colours every node through PaletteIndex; the non-palette display styles
 * use a fixed, difference or status colour instead. The helpers only compute; RecolourNodes writes
 * the node colours and the grid's scale fields.
 */
#include "grid/Recolour.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "grid/Palette.h"

namespace zx::grid {

int PaletteIndex(std::int32_t value, std::int32_t low, float scale) {
    // The subtraction is done in 64 bits so value − low cannot overflow before the float
    // conversion. Example: low 100, width 500, scale 2.046; value 350 gives 511.5, truncated to
    // 511.
    const float f = static_cast<float>(static_cast<std::int64_t>(value) - low) * scale;
    if (!(f > 0.0f)) return 0;  // negative, zero or NaN
    if (f >= static_cast<float>(Palette::kSize - 1)) return Palette::kSize - 1;
    return static_cast<int>(f);
}

float RangeScale(const ColourRange& range) {
    // The width is taken in 64 bits so extreme int32 bounds cannot overflow, and a reversed range
    // gives the same positive width.
    const std::int64_t width = std::llabs(static_cast<std::int64_t>(range.high) - range.low);
    if (width == 0) return 0.0f;
    return 1023.0f / static_cast<float>(width);
}

Colour DifferenceColour(std::int32_t value, const ColourRange& range0) {
    if (std::llabs(static_cast<std::int64_t>(value)) <= 256) return COLOUR_WHITE;
    const std::int64_t width = std::llabs(static_cast<std::int64_t>(range0.high) - range0.low);
    std::int64_t h = 255;
    // This uses |low|, not low. Example: low −1000, high 1000, value 500 gives h = 1500 × 255 /
    // 2000 = 191 and c = 64, so colour (255, 64, 64).
    if (width != 0) h = (std::llabs(static_cast<std::int64_t>(range0.low)) + value) * 255 / width;
    h = std::clamp<std::int64_t>(h, 0, 255);
    const int c = static_cast<int>(255 - h);
    return MakeColour(255, c, c);
}

namespace {

// Each later test overrides the earlier ones, so with several bits set the last one in this order
// decides the colour.
Colour BackgroundColour(std::uint32_t status) {
    Colour c = COLOUR_BACKGROUND_FILL;
    if (status & NS_LOW) c = COLOUR_BLUE;
    if (status & NS_HIGH) c = COLOUR_RED;
    if (status & NS_SHORT_G) c = 0x32FFFF;
    if (status & NS_SHORT_V) c = 0x64FFFF;
    if (status & NS_SHORT_S) c = 0x00FFFF;
    return c;
}

}  // namespace

void RecolourNodes(GridData& data) {
    // 1–2: observed range of each colour group, nodes whose status is exactly NS_MASK left out.
    std::array<ColourRange, kColourGroups> range{};
    // A group that no counted node reached keeps the range {0, 0} and gets scale 0 below.
    // PaletteIndex then returns 0, so all its nodes take palette entry 0.
    std::array<bool, kColourGroups> hasValues{};
    std::array<std::int32_t, kColourGroups> lo;
    std::array<std::int32_t, kColourGroups> hi;
    lo.fill(std::numeric_limits<std::int32_t>::max());
    hi.fill(std::numeric_limits<std::int32_t>::min());
    GridNode* const nodes = data.nodes.data();
    const std::size_t count = data.nodes.num_elements();
    for (std::size_t i = 0; i < count; ++i) {
        const GridNode& n = nodes[i];
        if (n.group >= kColourGroups || n.status == NS_MASK) continue;
        lo[n.group] = std::min(lo[n.group], n.value);
        hi[n.group] = std::max(hi[n.group], n.value);
        hasValues[n.group] = true;
    }
    for (std::size_t g = 0; g < kColourGroups; ++g)
        if (hasValues[g]) range[g] = {lo[g], hi[g]};

    // 3: the statistics corner shows group 0's observed range.
    data.scaleMin = range[0].low;
    data.scaleMax = range[0].high;
    data.scaleMid = static_cast<std::int32_t>((static_cast<std::int64_t>(range[0].low) + range[0].high) / 2);
    // Saved before the test-mode rules can overwrite range[0], because difference mode needs the
    // observed low.
    const std::int32_t observedLow0 = range[0].low;

    // 4: ranges by test mode, later rules win.
    const std::size_t groupCount = std::min<std::size_t>(data.groups.size(), kColourGroups - 1);
    const ColourRange panel{data.panelLower, data.panelUpper};
    if (data.testMode & TM_THRESHOLD) {
        for (std::size_t g = 1; g <= groupCount; ++g) range[g] = {data.groups[g - 1].lower, data.groups[g - 1].upper};
        range[0] = panel;
    }
    if (data.testMode & TM_SAMPLE) {
        for (std::size_t g = 1; g <= groupCount; ++g) range[g] = {data.upperExtern[5], data.lowerExtern[4]};
        range[0] = panel;
    }
    if (data.testMode & TM_DIFFERENCE) {
        for (std::size_t g = 1; g <= groupCount; ++g) range[g] = {data.groups[g - 1].lower, data.groups[g - 1].upper};
        // This range[0] is also the range DifferenceColour receives below.
        range[0] = {observedLow0, 1024};
    }

    // 5: scale per group with values.
    std::array<float, kColourGroups> scale{};
    // Scales are computed after the mode overrides, so an override only takes effect for groups
    // that had values.
    for (std::size_t g = 0; g < kColourGroups; ++g) scale[g] = hasValues[g] ? RangeScale(range[g]) : 0.0f;

    // 6–7: colour every node, then the display style.
    const auto& palette = Palette::Colours();
    const std::uint8_t style = data.displayStyle;
    const bool difference = (data.testMode & TM_DIFFERENCE) != 0;
    for (std::size_t i = 0; i < count; ++i) {
        GridNode& n = nodes[i];
        switch (style) {
            case STYLE_MONO:
                n.colour = COLOUR_MONO_FILL;
                break;
            case STYLE_TEXT:
                n.colour = difference ? DifferenceColour(n.value, range[0]) : COLOUR_TEXT_FILL;
                break;
            case STYLE_BACKGROUND:
                n.colour = BackgroundColour(n.status);
                break;
            default:
                // Such a group has no slot in range or scale, so indexing them would go out of
                // bounds.
                if (n.group >= kColourGroups) {
                    n.colour = palette[0];
                } else {
                    n.colour = palette[static_cast<std::size_t>(
                        PaletteIndex(n.value, range[n.group].low, scale[n.group]))];
                }
                break;
        }
    }
}

}  // namespace zx::grid
