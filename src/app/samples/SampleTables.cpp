/*
 * Builds and fills the two read-only tables of the sample limits dialog. MakeTable sets their
 * columns, sizes, colours and behaviour. ShowSamples and ShowLimits rebuild the rows from the
 * set's matrices with new items on every call. Row 0 of each table is a header row of titles, and
 * StatisticsCellText turns the stored integers into cell text, with negative values shown as
 * empty.
 */
#include "app/samples/SampleTables.h"

#include <QHeaderView>

namespace zx {

namespace {

// These are the nine column titles: the number column first, then statistics columns 1 to 8,
// shared by both tables.
const char* const kTitles[kSampleTableColumns] = {"项目",       "触摸最大值", "触摸最小值",
                                                  "触摸平均值", "触摸均方差", "按键最大值",
                                                  "按键最小值", "按键平均值", "按键均方差"};
// Label order matches SummaryRow rows 0, 1 and 2, and ShowLimitRow rows 1, 2 and 3.
const char* const kLimitRows[kLimitTableRows - 1] = {"上限", "基准", "下限"};
constexpr int kNumberColumnWidth = 50;
constexpr int kColumnWidth = 100;
constexpr int kRowHeight = 25;
const QColor kBackground(255, 255, 224);
const QColor kHeaderFill(0xDC, 0xDC, 0xDC);

// Qt's own headers are hidden, because the header row and column are ordinary items. The table is
// named by the given id.
QTableWidget* MakeTable(QWidget* parent, const char* id) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(QString::fromLatin1(id));
    table->setColumnCount(kSampleTableColumns);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setColumnWidth(0, kNumberColumnWidth);
    for (int c = 1; c < kSampleTableColumns; ++c) table->setColumnWidth(c, kColumnWidth);
    // No editing and no selection. Clicks reach the dialog only as cell clicks.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, kBackground);
    table->setPalette(palette);
    return table;
}

// A cell the operator does not edit; its check box, when it has one, is toggled by the dialog
// on a click, so one click is one toggle.
QTableWidgetItem* Cell(const QString& text, bool header) {
    auto* item = new QTableWidgetItem(text);
    // Only the enabled flag is set, so the item is neither selectable, editable nor
    // user-checkable. A check box appears only once SetCheck gives it a check state.
    item->setFlags(Qt::ItemIsEnabled);
    if (header) item->setBackground(kHeaderFill);
    return item;
}

void SetCheck(QTableWidgetItem* item, bool checked) {
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void HeaderRow(QTableWidget* table) {
    for (int c = 0; c < kSampleTableColumns; ++c)
        table->setItem(0, c, Cell(QString::fromUtf8(kTitles[c]), true));
}

}  // namespace

QString StatisticsCellText(std::int32_t value, int column) {
    if (value < 0) return {};
    // The spread columns hold thousandths. For example, 1234 in column 4 shows as "1.23", while
    // 1234 in column 3 shows as "1234".
    if (column == 4 || column == 8) return QString::asprintf("%.2f", value / 1000.0);
    return QString::number(value);
}

SampleTables::SampleTables(QWidget* parent)
    : samples_(MakeTable(parent, "1042")), limits_(MakeTable(parent, "1043")) {
    // The limit table always has 4 rows. The sample table's row count is set on each ShowSamples
    // call.
    limits_->setRowCount(kLimitTableRows);
    HeaderRow(limits_);
    // An empty matrix fails the 3×8 shape check, so the labels appear with blank values until
    // limits are derived.
    ShowLimits({});
}

void SampleTables::ShowSamples(const ParameterMatrix& sampleList, const TableHeaderChecks& headerChecks) {
    // At least the header row is shown, even for an empty list.
    const auto rows = std::max<std::size_t>(sampleList.shape()[0], 1);
    samples_->setRowCount(static_cast<int>(rows));
    HeaderRow(samples_);
    for (int c = 1; c < kSampleTableColumns; ++c)
        SetCheck(samples_->item(0, c), headerChecks[static_cast<std::size_t>(c)]);
    // A list with fewer than nine columns still gets numbered rows, but unticked and with blank
    // values.
    const bool full = sampleList.shape()[1] >= kSampleTableColumns;
    for (std::size_t r = 1; r < rows; ++r) {
        const int row = static_cast<int>(r);
        QTableWidgetItem* number = Cell(QString::number(row), true);
        SetCheck(number, full && sampleList[r][0] != 0);
        samples_->setItem(row, 0, number);
        for (int c = 1; c < kSampleTableColumns; ++c)
            samples_->setItem(
                row, c,
                Cell(full ? StatisticsCellText(sampleList[r][static_cast<std::size_t>(c)], c) : QString(),
                     false));
    }
}

void SampleTables::ShowLimits(const ParameterMatrix& parameterList) {
    // Any shape other than 3×8 shows every value cell blank, which is the case after Clear.
    const bool shaped = parameterList.shape()[0] == kLimitTableRows - 1 &&
                        parameterList.shape()[1] == kSampleTableColumns - 1;
    for (int r = 1; r < kLimitTableRows; ++r) {
        limits_->setItem(r, 0, Cell(QString::fromUtf8(kLimitRows[r - 1]), true));
        for (int c = 1; c < kSampleTableColumns; ++c) {
            // Parameter-list column c-1 goes to table column c, because the summary has no tick
            // column.
            const QString text =
                shaped
                    ? StatisticsCellText(
                          parameterList[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)], c)
                    : QString();
            limits_->setItem(r, c, Cell(text, false));
        }
    }
}

}  // namespace zx
