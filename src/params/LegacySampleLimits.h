#pragma once
// What an old parameter set's "_ExternPara" folder gives the sample limits dialog and the grid:
// the sample-limit set's arrays and its two tables as numbers, the header checks of the sample
// table, and the grid's sixteen extern parameters.

#include <array>
#include <cstdint>

#include "params/LegacyExternFolder.h"
#include "params/SampleLimitSet.h"

namespace zx {

inline constexpr int kSampleTableColumns = 9;  // "项目" and the eight statistics
inline constexpr int kLimitTableRows = 4;      // header, "上限", "基准", "下限"

using TableHeaderChecks = std::array<bool, kSampleTableColumns>;

// The imported values replace the samples, average, upper and lower arrays, the sample list and
// the parameter list of `set` (its band settings stay):
// - the sample list gets one row per row of the sample table (header row 0 included) and nine
//   columns: column 0 the row's check (1 on, 0 off; another value in the file keeps the check
//   the row had in `set`), columns 1–8 the cell texts read as integers, those of the two spread
//   columns (4 and 8) as decimals times 1000, truncated;
// - the parameter list gets the limit table's rows and columns without its headers, the spread
//   columns (3 and 7) by the same rule.
// A cell the file leaves empty (or does not have) is −1, the value of an empty cell.
void TakeLegacySampleLimits(const LegacyExternData& data, SampleLimitSet& set);

// The header checks of the sample table after the file's: 1 on, 0 off, another value (or a column
// the file does not have) unchanged.
void TakeLegacyHeaderChecks(const LegacyTable& table, TableHeaderChecks& checks);

// The eight extern parameters as the grid holds them: truncated toward zero; the first above
// 27999 becomes 28000, the second above 9999 becomes 10000.
std::array<std::int32_t, 8> LegacyExternParameters(const std::array<double, 8>& values);

}  // namespace zx
