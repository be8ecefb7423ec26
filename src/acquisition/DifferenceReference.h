#pragma once
// The reference frame of difference mode: the last frame taken while the mode was off,
// 100 × 100 values with a row stride of 100 (rows = Y lines, columns = X lines).

#include <array>
#include <cstdint>

namespace zx {

class DifferenceReference {
public:
    static constexpr int kStride = 100;

    std::int32_t At(int row, int column) const { return values_[Index(row, column)]; }
    void Set(int row, int column, std::int32_t value) { values_[Index(row, column)] = value; }

private:
    static std::size_t Index(int row, int column) {
        return static_cast<std::size_t>(row) * kStride + static_cast<std::size_t>(column);
    }
    std::array<std::int32_t, kStride * kStride> values_{};
};

}  // namespace zx
