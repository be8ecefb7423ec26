#pragma once
// Everything the sample-limit test learns from good panels, as the station keeps it between the
// sample limits dialog, the parameter file and the grid: the sampled frames, the per-node
// average and limits derived from them, the dialog's two summary tables and its band settings.
// The arrays are empty (all dimensions 0) until the first sampling or file load.
//
// The arrays are the grid's own matrix types (IntMatrix, SampleStack) underneath, so they pass
// between the two without conversion.

#include <algorithm>
#include <array>
#include <boost/multi_array.hpp>
#include <cstddef>
#include <cstdint>

namespace zx {

// A boost::multi_array of 32-bit integers that can be assigned whatever the shapes: the plain
// multi_array copies only between arrays of equal shape (anything else overruns its storage),
// so a record holding arrays could not safely be assigned. Passes as the plain array.
template <std::size_t Rank>
class IntArray : public boost::multi_array<std::int32_t, Rank> {
public:
    using Base = boost::multi_array<std::int32_t, Rank>;
    using Base::Base;
    IntArray() = default;
    IntArray(const IntArray&) = default;
    IntArray(const Base& other) : Base(other) {}  // NOLINT: an array of the grid is one of these
    IntArray& operator=(const IntArray& other) { return Assign(other); }
    IntArray& operator=(const Base& other) { return Assign(other); }
    ~IntArray() = default;

private:
    IntArray& Assign(const Base& other) {
        if (this == &other) return *this;
        std::array<std::size_t, Rank> extents{};
        std::copy(other.shape(), other.shape() + Rank, extents.begin());
        this->resize(extents);
        Base::operator=(other);
        return *this;
    }
};

using ParameterMatrix = IntArray<2>;  // [row][column]
using SampleFrames = IntArray<3>;     // [sample][y][x]

inline constexpr std::int32_t kLimitModePercent = 0;
inline constexpr std::int32_t kLimitModeOffset = 1;

struct SampleLimitSet {
    SampleFrames samples;           // the raw frames taken with "采样", [sample][y][x]
    ParameterMatrix average;        // [y][x], per-node average of the ticked samples
    ParameterMatrix upper;          // [y][x], per-node upper limit
    ParameterMatrix lower;          // [y][x], per-node lower limit
    ParameterMatrix sampleList;     // [sample row][9]: ticked flag, then panel and key statistics
    ParameterMatrix parameterList;  // [3][8]: the limit summary table; −1 for an empty cell
    std::int32_t limitMode = kLimitModePercent;
    std::int32_t percent = 1000;  // hundredths of a percent: 1000 = 10 %
    std::int32_t upperOffset = 2000;
    std::int32_t lowerOffset = 2000;

    friend bool operator==(const SampleLimitSet&, const SampleLimitSet&) = default;
};

}  // namespace zx
