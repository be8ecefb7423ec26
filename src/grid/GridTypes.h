// Types, bit sets and constants of the node grid. Plain C++, no toolkit.
//
// Conventions used by every grid header:
// - Colour: a 32-bit Windows-style colour value 0x00BBGGRR (0x0000FF is red, 0xFF0000 is
//   blue), the values the station has always used. Use RedOf/GreenOf/BlueOf to take it apart.
// - GridRect: a pixel rectangle {left, top, right, bottom}; right and bottom are exclusive
//   for hit-testing.
// - Matrices are boost::multi_array<…, 2> indexed [y][x] (rows = Y lines, columns = X lines),
//   row-major. NOTE: multi_array's operator= requires equal shapes; resize first.
// - Texts are UTF-8 std::string; the record writer converts to GBK.
#pragma once

#include <array>
#include <boost/multi_array.hpp>
#include <cstdint>
#include <string>

namespace zx::grid {

using Colour = std::uint32_t;  // 0x00BBGGRR

constexpr Colour MakeColour(int red, int green, int blue) {
    return static_cast<Colour>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}
constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

// ---- NodeStatus bits -------------------------------------------------------------------
inline constexpr std::uint32_t NS_TOUCH = 0x001;
inline constexpr std::uint32_t NS_KEY = 0x002;
inline constexpr std::uint32_t NS_MASK = 0x004;
inline constexpr std::uint32_t NS_ZERO = 0x008;
inline constexpr std::uint32_t NS_SHORT_S = 0x010;
inline constexpr std::uint32_t NS_SHORT_G = 0x020;
inline constexpr std::uint32_t NS_SHORT_V = 0x040;
inline constexpr std::uint32_t NS_OPEN = 0x080;
inline constexpr std::uint32_t NS_LOW = 0x100;
inline constexpr std::uint32_t NS_HIGH = 0x200;
inline constexpr std::uint32_t NS_PASS = 0x400;
inline constexpr std::uint32_t NS_FAIL = 0x800;
inline constexpr std::uint32_t NS_SHORT_ANY = NS_SHORT_S | NS_SHORT_G | NS_SHORT_V;  // 0x70

// ---- TestMode bits ---------------------------------------------------------------------
inline constexpr std::uint32_t TM_THRESHOLD = 0x01;
inline constexpr std::uint32_t TM_SAMPLE = 0x02;
inline constexpr std::uint32_t TM_ADJACENT = 0x04;
inline constexpr std::uint32_t TM_DIFFERENCE = 0x10;

// ---- CheckMask bits --------------------------------------------------------------------
inline constexpr std::uint32_t CHK_ZERO = 0x008;
inline constexpr std::uint32_t CHK_LOW = 0x100;
inline constexpr std::uint32_t CHK_HIGH = 0x200;
inline constexpr std::uint32_t CHK_ALL = CHK_ZERO | CHK_LOW | CHK_HIGH;

// ---- ResultFlags bits ------------------------------------------------------------------
inline constexpr std::uint32_t RF_PANEL_FAIL = 0x1;
inline constexpr std::uint32_t RF_KEY_FAIL = 0x2;
inline constexpr std::uint32_t RF_SHORT_MARKED = 0x4;
inline constexpr std::uint32_t RF_SHORT_UNSHOWN = 0x8;
inline constexpr std::uint32_t RF_ACTIVE = 0x40000000;

// ---- ApplyStatus op codes (the Windows raster-operation numbers, used only as selectors) --
inline constexpr std::uint32_t OP_ASSIGN = 0x00CC0020;  // SRCCOPY:  status = bits
inline constexpr std::uint32_t OP_SET = 0x008800C6;     // SRCAND:   status |= bits
inline constexpr std::uint32_t OP_CLEAR = 0x00440328;   // SRCERASE: status &= ~bits

// ---- Display styles ---------------------------------------------------------------------
inline constexpr std::uint8_t STYLE_COLOUR = 0;
inline constexpr std::uint8_t STYLE_MONO = 1;
inline constexpr std::uint8_t STYLE_TEXT = 2;
inline constexpr std::uint8_t STYLE_BACKGROUND = 3;

// ---- Fixed colours ----------------------------------------------------------------------
inline constexpr Colour COLOUR_BACKGROUND = 0xC8C8C8;
inline constexpr Colour COLOUR_MONO_FILL = 0xCFE8CC;
inline constexpr Colour COLOUR_TEXT_FILL = 0xC8C8C8;
inline constexpr Colour COLOUR_BACKGROUND_FILL = 0xCCEDC7;
inline constexpr Colour COLOUR_RED = 0x0000FF;
inline constexpr Colour COLOUR_BLUE = 0xFF0000;
inline constexpr Colour COLOUR_GREY = 0x808080;
inline constexpr Colour COLOUR_WHITE = 0xFFFFFF;
inline constexpr Colour COLOUR_HEADER_FILL = 0xDCDCDC;
inline constexpr Colour COLOUR_HEADER_TEXT = 0xFF0000;

// Largest colour-group number Recolour knows (groups 0 … 9).
inline constexpr int kColourGroups = 10;
// Default group thresholds.
inline constexpr std::int32_t kGroupDefaultUpper = 30000;
inline constexpr std::int32_t kGroupDefaultLower = 10000;

// Why a node failed its last judged frame (GridNode::failCauses); NS_LOW / NS_HIGH say only
// which side. A shorted line is told by the node's NS_SHORT_ bits.
inline constexpr std::uint8_t FC_THRESHOLD_LOW = 0x01;
inline constexpr std::uint8_t FC_THRESHOLD_HIGH = 0x02;
inline constexpr std::uint8_t FC_SAMPLE_LOW = 0x04;
inline constexpr std::uint8_t FC_SAMPLE_HIGH = 0x08;
inline constexpr std::uint8_t FC_ADJACENT = 0x10;

// ---- Records ---------------------------------------------------------------------------

// One node of the electrode matrix; a new node is all zero.
struct GridNode {
    std::int32_t value = 0;   // raw + offset: what statistics, tests and colours use
    std::uint32_t status = 0; // NS_ bits
    std::int32_t offset = 0;
    std::int32_t raw = 0;     // reading of the last frame
    Colour colour = 0;        // written by Recolour
    GridRect cell;            // written by the layout
    std::uint8_t group = 0;   // colour group 0 … 9
    std::uint8_t failCauses = 0;  // FC_ bits: which tests the last judged frame failed it by
    double adjacentPercent = 0.0;  // hundredths of a percent (1000 = 10 %)
};

struct AxisEntry {
    std::int32_t line = 0;
    bool visible = true;
    Colour fillColour = COLOUR_HEADER_FILL;
    Colour textColour = COLOUR_HEADER_TEXT;
    GridRect header;
};

struct GridGroup {
    std::string name;
    std::int32_t yFirst = 0;
    std::int32_t xFirst = 0;
    std::int32_t yLast = 0;
    std::int32_t xLast = 0;
    std::int32_t upper = kGroupDefaultUpper;
    std::int32_t lower = kGroupDefaultLower;
    bool enabled = false;
    Colour fillColour = 0xFFFFFF;
    Colour textColour = 0x0000FF;
    std::string note;
};

// A line of text drawn in a translucent box (banner and statistic lines).
struct TextLine {
    bool shown = false;
    std::string text;
    Colour textColour = COLOUR_RED;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Whole-screen statistic limits; names as in the settings store.
struct ScreenLimits {
    std::int32_t ViewMode = 0;
    std::int32_t ScreenThresholdEnable = 0;
    std::int32_t RawdataMax = 0;
    std::int32_t RawdataMaxEnable = 0;
    std::int32_t RawdataMin = 0;
    std::int32_t RawdataMinEnable = 0;
    std::int32_t RawdataRange = 0;
    std::int32_t RawdataRangeEnable = 0;
    std::int32_t RawdataVariance = 0;
    std::int32_t RawdataVarianceEnable = 0;
    std::int32_t RawdataRangeDiscardVariance = 0;
    std::int32_t RawdataRangeDiscardVarianceEnable = 0;
    friend bool operator==(const ScreenLimits&, const ScreenLimits&) = default;
};

// Index of the four statistic lines.
enum StatisticLineIndex : int { STAT_MAX = 0, STAT_MIN = 1, STAT_RANGE = 2, STAT_SPREAD = 3 };

// Statistics over a group; every figure −1 when no value was collected.
struct AreaStats {
    std::int32_t max = -1;
    std::int32_t min = -1;
    std::int32_t avg = -1;
    std::int32_t spread = -1;
    friend bool operator==(const AreaStats&, const AreaStats&) = default;
};

// Converts toward zero, saturating at the int32 limits (NaN gives 0): an "(int)" cast
// without undefined behaviour for values out of range.
constexpr std::int32_t TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

using IntMatrix = boost::multi_array<std::int32_t, 2>;   // frames, limits, raw readings
using StatusMatrix = boost::multi_array<std::uint32_t, 2>;
using NodeMatrix = boost::multi_array<GridNode, 2>;
using SampleStack = boost::multi_array<std::int32_t, 3>; // [sample][y][x]

// A zero-filled matrix of the given extents.
inline IntMatrix MakeIntMatrix(int yCount, int xCount) {
    return IntMatrix(boost::extents[yCount < 0 ? 0 : yCount][xCount < 0 ? 0 : xCount]);
}
inline int Rows(const IntMatrix& m) { return static_cast<int>(m.shape()[0]); }
inline int Cols(const IntMatrix& m) { return static_cast<int>(m.shape()[1]); }
// dst = src whatever their shapes (multi_array's operator= requires equal shapes).
inline void AssignMatrix(IntMatrix& dst, const IntMatrix& src) {
    dst.resize(boost::extents[Rows(src)][Cols(src)]);
    dst = src;
}

}  // namespace zx::grid
