#pragma once
// The two tables of the sample limits dialog as grid table controls: one fixed header row and
// one fixed header column, column 0 50 wide and the others 100, rows 25 high, a light yellow
// background, check boxes in cells, and a click on any cell (row 0 included) told to the dialog.
//
// The sample table (1042) shows the sample list, the limit summary table (1043) the parameter
// list; both with the same column titles.

#include <QString>
#include <QTableWidget>
#include <cstdint>

#include "params/LegacySampleLimits.h"
#include "params/SampleLimitSet.h"

namespace zx {

// The text of a statistics value in column `column` (1–8) of either table: the spread columns
// (4 and 8) as value / 1000 with two decimals, the others as the integer; a negative value, the
// mark of an empty cell, as nothing.
QString StatisticsCellText(std::int32_t value, int column);

class SampleTables {
  public:
    // Both tables, children of `parent`, named 1042 and 1043.
    explicit SampleTables(QWidget* parent);

    QTableWidget* Samples() const { return samples_; }
    QTableWidget* Limits() const { return limits_; }

    // The sample table: the header row with its checks, then one row per sample-list row.
    void ShowSamples(const ParameterMatrix& sampleList, const TableHeaderChecks& headerChecks);
    // The limit summary: "上限", "基准", "下限" with the parameter list's values when it has
    // its 3 × 8 shape, else empty.
    void ShowLimits(const ParameterMatrix& parameterList);

  private:
    QTableWidget* samples_;
    QTableWidget* limits_;
};

}  // namespace zx
