// Helpers shared by the grid tests.
#pragma once

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "grid/ColorGrid.h"

namespace zx::grid::test {

// A frame of the given extents filled with one value.
inline IntMatrix Frame(int yCount, int xCount, std::int32_t value) {
    IntMatrix m = MakeIntMatrix(yCount, xCount);
    std::fill_n(m.data(), m.num_elements(), value);
    return m;
}

// A frame from rows of values ([y][x]).
inline IntMatrix Frame(std::initializer_list<std::initializer_list<std::int32_t>> rows) {
    const int yCount = static_cast<int>(rows.size());
    const int xCount = yCount ? static_cast<int>(rows.begin()->size()) : 0;
    IntMatrix m = MakeIntMatrix(yCount, xCount);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (std::int32_t v : row) m[y][x++] = v;
        ++y;
    }
    return m;
}

// The grid as the acquisition step prepares it outside difference mode.
inline void Arm(CColorGrid& grid) {
    grid.ChangeCheckMask(CHK_ALL, 0);
    grid.ChangeResultFlags(RF_ACTIVE, 0);
}

// Test names from a parameter's `name` field.
struct CaseName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& param) const {
        std::string s = param.param.name;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    }
};

// Records every notice.
class RecordingListener : public GridListener {
public:
    void OnLimitShow(int lParam) override { limitShow.push_back(lParam); }
    void OnLimitShow2(int lParam) override { limitShow2.push_back(lParam); }
    void OnVerdictChanged(const std::string& word) override { verdicts.push_back(word); }
    std::vector<int> limitShow;
    std::vector<int> limitShow2;
    std::vector<std::string> verdicts;
};

}  // namespace zx::grid::test
