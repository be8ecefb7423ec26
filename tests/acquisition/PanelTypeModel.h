#pragma once
// The panel type as the operator sets it, kept small: a touch area with its thresholds and
// gain, the tests switched on, one adjacent percentage and one band of sample limits for every
// node (with the nodes typed by hand in the node limits dialog), masked nodes, the screen
// limits; and the rules that say which frames must fail and which must pass. The station's
// grid is derived from a panel type; this model states what it must be, never how.

#include <rapidcheck.h>

#include <map>
#include <ostream>
#include <set>
#include <utility>

#include "acquisition/AreaApplication.h"
#include "grid/GridTypes.h"
#include "params/ParameterSet.h"

namespace zx::test {

constexpr int kBaseline = 30000;  // every node of a good simulated panel, give or take its ripple

struct PanelType {
    int xOrigin = 0, yOrigin = 0, xSize = 32, ySize = 52;
    int lower = 27000, upper = 33000, gain = 32;
    std::uint32_t testMode = grid::TM_THRESHOLD;  // as the file carries it (difference bit included)
    int adjacentPercent = 0;                      // hundredths of a percent
    int sampleLower = 22000, sampleUpper = 38000;
    std::map<std::pair<int, int>, std::pair<int, int>> nodeLimits;  // (x, y) → (lower, upper)
    std::set<std::pair<int, int>> masked;                           // marked nodes (x, y)
    ScreenLimitSettings screen;

    AreaSetting Touch() const {
        return {xOrigin, yOrigin, xSize, ySize, static_cast<std::uint8_t>(gain), 1,
                static_cast<std::uint16_t>(upper), static_cast<std::uint16_t>(lower)};
    }
    // The grid's rows (Y lines) and columns (X lines).
    std::pair<int, int> Shape() const { return AreaApplication::GridShape(Touch(), AreaSetting{}); }
    std::pair<int, int> SampleLimits(int x, int y) const {
        const auto typed = nodeLimits.find({x, y});
        return typed != nodeLimits.end() ? typed->second : std::pair{sampleLower, sampleUpper};
    }
};

inline std::ostream& operator<<(std::ostream& os, const PanelType& p) {
    os << "touch X " << p.xOrigin << "+" << p.xSize << " Y " << p.yOrigin << "+" << p.ySize << ", limits "
       << p.lower << "…" << p.upper << ", test mode " << p.testMode << ", adjacent " << p.adjacentPercent
       << ", samples " << p.sampleLower << "…" << p.sampleUpper;
    for (const auto& [node, limits] : p.nodeLimits)
        os << ", node X " << node.first << " Y " << node.second << " " << limits.first << "…" << limits.second;
    for (const auto& [x, y] : p.masked) os << ", masked X " << x << " Y " << y;
    if (p.screen.ScreenThresholdEnable != 0) os << ", screen limits on (max " << p.screen.RawdataMax << ")";
    return os;
}

// What the station must judge with: the panel type, and the operator's difference mode.
struct Model {
    PanelType panel;
    bool difference = false;

    std::uint32_t TestMode() const {
        return (panel.testMode & ~grid::TM_DIFFERENCE) | (difference ? grid::TM_DIFFERENCE : 0);
    }
    bool Judging() const { return !difference && (TestMode() & ~grid::TM_DIFFERENCE) != 0; }
};

// A frame: the good panel (its checkerboard ripple within every limit the rules give) with at
// most one node read differently.
struct Frame {
    int ripple = 0;
    int defectX = -1, defectY = -1, defectValue = 0;

    int At(int x, int y) const {
        if (x == defectX && y == defectY) return defectValue;
        return kBaseline + ((x + y) % 2 != 0 ? ripple : 0);
    }
};

// A ripple the adjacent test of the panel type accepts and the bands hold (a quarter of the
// percentage, at most 500).
inline int GoodRipple(const PanelType& p) {
    if ((p.testMode & grid::TM_ADJACENT) == 0) return 500;
    return std::min(500, kBaseline / 4 * p.adjacentPercent / 10000);
}

// The verdict rules. A judged node is any node of the grid that is not masked (the grid reaches
// from line 0 to the touch area's far edge, and every node of it is a panel node); it fails the
// threshold test outside lower…upper and the sample test outside its sample limits. Nothing is
// judged in difference mode. The adjacent test and the screen limits are not predicted node by
// node: with either on, a frame may fail where these rules see no fault.
struct Expected {
    bool mustFail = false;
    bool mustPass = false;
};

inline Expected Verdict(const Model& model, const Frame& frame) {
    const PanelType& p = model.panel;
    if (model.difference) return {false, true};
    const std::uint32_t mode = model.TestMode();
    const auto [rows, columns] = p.Shape();
    bool fault = false;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (p.masked.count({x, y}) != 0) continue;
            const int v = frame.At(x, y);
            const auto [sampleLower, sampleUpper] = p.SampleLimits(x, y);
            if ((mode & grid::TM_THRESHOLD) && (v < p.lower || v > p.upper)) fault = true;
            if ((mode & grid::TM_SAMPLE) && (v < sampleLower || v > sampleUpper)) fault = true;
        }
    }
    const bool defectJudged = frame.defectX < columns && frame.defectY < rows &&
                              p.masked.count({frame.defectX, frame.defectY}) == 0;
    const bool unpredicted = p.screen.ScreenThresholdEnable != 0 ||
                             ((mode & grid::TM_ADJACENT) && defectJudged && frame.defectValue != kBaseline);
    return {fault, !fault && !unpredicted};
}

inline ParameterMatrix Uniform(int rows, int columns, std::int32_t value) {
    ParameterMatrix m(boost::extents[rows][columns]);
    std::fill_n(m.data(), m.num_elements(), value);
    return m;
}

// The sample limits the station must hold, in the grid's shape.
inline std::pair<ParameterMatrix, ParameterMatrix> SampleArrays(const PanelType& p) {
    const auto [rows, columns] = p.Shape();
    ParameterMatrix lower(boost::extents[rows][columns]), upper(boost::extents[rows][columns]);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) std::tie(lower[y][x], upper[y][x]) = p.SampleLimits(x, y);
    return {lower, upper};
}

// The file a station saving that panel type writes; `misfit` gives sample limits one row too
// many, which the station must refuse.
inline ParameterSet FileOf(const PanelType& p, bool misfit = false) {
    ParameterSet set;
    set.panel = p.Touch();
    set.testMode = p.testMode;
    set.screenLimits = p.screen;
    const auto [rows, columns] = p.Shape();
    set.adjacentPercent = Uniform(rows, columns, p.adjacentPercent);
    int mark = 0;
    for (const auto& [x, y] : p.masked) set.marks[mark++].Set(kMarkTypeMask, 1, x, y);
    SampleLimitSet& s = set.sampleLimits;
    const int sampleRows = misfit ? rows + 1 : rows;
    s.samples.resize(boost::extents[2][sampleRows][columns]);
    std::fill_n(s.samples.data(), s.samples.num_elements(), kBaseline);
    s.average = Uniform(sampleRows, columns, kBaseline);
    std::tie(s.lower, s.upper) = SampleArrays(p);
    if (misfit) {
        s.lower.resize(boost::extents[sampleRows][columns]);
        s.upper.resize(boost::extents[sampleRows][columns]);
    }
    return set;
}

inline rc::Gen<PanelType> GenPanelType() {
    return rc::gen::exec([] {
        PanelType p;
        p.xOrigin = *rc::gen::inRange(0, 30);
        p.xSize = *rc::gen::inRange(3, 33 - p.xOrigin);
        p.yOrigin = *rc::gen::inRange(0, 50);
        p.ySize = *rc::gen::inRange(3, 53 - p.yOrigin);
        p.lower = *rc::gen::inRange(20000, 29000);
        p.upper = *rc::gen::inRange(31000, 40000);
        p.gain = *rc::gen::inRange(0, 256);
        // Bit 0x10 is what a station saving in difference mode writes: a file never switches
        // judging off.
        p.testMode = grid::TM_THRESHOLD * *rc::gen::inRange(0, 2) | grid::TM_ADJACENT * *rc::gen::inRange(0, 2) |
                     grid::TM_SAMPLE * *rc::gen::inRange(0, 2) | grid::TM_DIFFERENCE * *rc::gen::inRange(0, 2);
        p.adjacentPercent = *rc::gen::inRange(0, 5001);
        p.sampleLower = *rc::gen::inRange(1000, 29000);
        p.sampleUpper = *rc::gen::inRange(31000, 60000);
        const int marks = *rc::gen::inRange(0, 3);
        for (int i = 0; i < marks; ++i)
            p.masked.insert({p.xOrigin + *rc::gen::inRange(0, p.xSize), p.yOrigin + *rc::gen::inRange(0, p.ySize)});
        p.screen.ScreenThresholdEnable = *rc::gen::inRange(0, 2);
        p.screen.RawdataMax = *rc::gen::inRange(25000, 40000);
        return p;
    });
}

}  // namespace zx::test
