/*
 * Turns the text tables and number arrays of an old extern-parameter folder into the integer
 * matrices of a sample-limit set, and turns the grid's eight extern parameters into integers.
 * Cells are read through CellText and CellValue, which give −1 for an empty or absent cell and
 * read the spread columns as decimals times 1000. TruncatedToInt clamps every conversion from
 * double to int. TakeLegacyHeaderChecks is independent and changes only the checks the file sets
 * to 0 or 1.
 */
#include "params/LegacySampleLimits.h"

#include <cmath>

#include "params/TextNumbers.h"

namespace zx {

namespace {

constexpr std::int32_t kEmptyCell = -1;

// Truncates toward zero, so the cast only ever sees values inside the 32-bit range: NaN gives 0,
// 2.9 gives 2, −1.5 gives −1, and 3e9 gives INT32_MAX.
std::int32_t TruncatedToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Cell (row, column) of the table, 1-based below and right of the headers; nothing when the file
// has no text there or the text is empty.
const std::string* CellText(const LegacyTable& table, std::size_t row, std::size_t column) {
    // Index 0 is the header row or column and never yields a cell, and row r reads texts[r − 1].
    if (row == 0 || column == 0 || row > table.texts.size()) return nullptr;
    const std::vector<std::string>& texts = table.texts[row - 1];
    if (column > texts.size() || texts[column - 1].empty()) return nullptr;
    return &texts[column - 1];
}

std::int32_t CellValue(const LegacyTable& table, std::size_t row, std::size_t column, bool spread) {
    const std::string* text = CellText(table, row, column);
    if (text == nullptr) return kEmptyCell;
    // A spread cell whose leading decimal is 1.2345 gives 1234 after truncation.
    return spread ? TruncatedToInt(LeadingDecimal(*text) * 1000.0) : LeadingInteger(*text);
}

}  // namespace

void TakeLegacySampleLimits(const LegacyExternData& data, SampleLimitSet& set) {
    // Copied before the resize so that the fallback check below can still read the rows the set
    // had.
    const ParameterMatrix before = set.sampleList;
    set.samples = data.samples;
    set.average = data.average;
    set.upper = data.upper;
    set.lower = data.lower;

    const LegacyTable& samples = data.sampleTable;
    const auto rows = static_cast<std::size_t>(samples.rows);
    set.sampleList.resize(boost::extents[rows][kSampleTableColumns]);
    for (std::size_t r = 0; r < rows; ++r) {
        // Every cell is zeroed first, so nothing of the old list survives, not even in header row
        // 0.
        for (std::size_t c = 0; c < kSampleTableColumns; ++c) set.sampleList[r][c] = 0;
        if (r == 0) continue;  // the header row holds nothing
        // rowChecks is indexed by r itself, not r − 1. A missing entry becomes −1, which the next
        // test treats like any other value that is neither 0 nor 1.
        std::int32_t check = r < samples.rowChecks.size() ? samples.rowChecks[r] : kEmptyCell;
        if (check != 0 && check != 1)
            check = r < before.shape()[0] && before.shape()[1] > 0 ? before[r][0] : 0;
        set.sampleList[r][0] = check;
        // Columns 4 and 8 are the spread columns.
        for (std::size_t c = 1; c < kSampleTableColumns; ++c)
            set.sampleList[r][c] = CellValue(samples, r, c, c == 4 || c == 8);
    }

    const LegacyTable& limits = data.limitTable;
    // The header row and header column are dropped, so a table of 4 rows and 9 columns gives a 3 ×
    // 8 list.
    const auto limitRows = static_cast<std::size_t>(limits.rows - 1);
    const auto limitColumns = static_cast<std::size_t>(limits.columns - 1);
    set.parameterList.resize(boost::extents[limitRows][limitColumns]);
    // j is 0-based here, so spread columns 3 and 7 are the same table columns 4 and 8 as in the
    // sample list.
    for (std::size_t i = 0; i < limitRows; ++i)
        for (std::size_t j = 0; j < limitColumns; ++j)
            set.parameterList[i][j] = CellValue(limits, i + 1, j + 1, j == 3 || j == 7);
}

void TakeLegacyHeaderChecks(const LegacyTable& table, TableHeaderChecks& checks) {
    // Column 0 is skipped, and the loop stops at the shorter of the two arrays.
    for (std::size_t c = 1; c < checks.size() && c < table.headerChecks.size(); ++c) {
        if (table.headerChecks[c] == 1) checks[c] = true;
        if (table.headerChecks[c] == 0) checks[c] = false;
    }
}

std::array<std::int32_t, 8> LegacyExternParameters(const std::array<double, 8>& values) {
    std::array<std::int32_t, 8> result{};
    for (std::size_t i = 0; i < values.size(); ++i) result[i] = TruncatedToInt(values[i]);
    // 28500.7 becomes 28000, while 27999.9 truncates to 27999 and stays.
    if (result[0] > 27999) result[0] = 28000;
    if (result[1] > 9999) result[1] = 10000;
    return result;
}

}  // namespace zx
