/*
 * Edits the upper and lower sample limit of one node. The constructor shows the station's
 * sample-limit values at [y][x], with the average read-only. accept parses both texts first. Only
 * then does it write them into the parameter set, and into the grid's limit matrices under the
 * grid lock. Because the constructor indexes the arrays without a check, CanEdit must hold for the
 * node before the dialog is built.
 */
#include "app/nodelimits/CCellParaSettingDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "acquisition/Station.h"
#include "params/TextNumbers.h"

namespace zx {

namespace {

QLineEdit* Edit(QWidget* parent, const char* id, std::int32_t value) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QString::fromLatin1(id));
    edit->setMaxLength(CCellParaSettingDlg::kMaxTextLength);
    return edit;
}

template <class Matrix>
bool Inside(const Matrix& m, int y, int x) {
    // The signs are tested before the casts, so y = -1 gives false instead of wrapping to a huge
    // size_t.
    return y >= 0 && x >= 0 && static_cast<std::size_t>(y) < m.shape()[0] &&
           static_cast<std::size_t>(x) < m.shape()[1];
}

// The node's element of a grid limit matrix, when the grid has one there.
void StoreInGrid(grid::IntMatrix matrix, int y, int x, std::int32_t value,
                 const std::function<void(const grid::IntMatrix&)>& set) {
    // The grid's matrix can have a different shape from the parameter set, so the node is checked
    // again. A node outside it is skipped and nothing is passed to set.
    if (!Inside(matrix, y, x)) return;
    matrix[y][x] = value;
    set(matrix);
}

}  // namespace

bool CCellParaSettingDlg::CanEdit(Station& station, int y, int x) {
    const SampleLimitSet& set = station.Parameters().sampleLimits;
    return Inside(set.average, y, x) && Inside(set.upper, y, x) && Inside(set.lower, y, x);
}

CCellParaSettingDlg::CCellParaSettingDlg(Station& station, int y, int x, OperatorMessages& messages,
                                         QWidget* parent)
    : QDialog(parent), station_(station), y_(y), x_(x), messages_(messages) {
    // Object names carry the dialog and control numbers.
    setObjectName(QStringLiteral("154"));
    setWindowTitle(QString::fromUtf8("手动单独修改上下限"));
    const SampleLimitSet& set = station_.Parameters().sampleLimits;
    // Unchecked indexing: callers check CanEdit first.
    upper_ = Edit(this, "1112", set.upper[y][x]);
    average_ = Edit(this, "1067", set.average[y][x]);
    average_->setReadOnly(true);
    lower_ = Edit(this, "1111", set.lower[y][x]);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // "Cancel" (2) is not shown: Escape and the close box leave the dialog.

    auto* layout = new QFormLayout(this);
    layout->addRow(QString::fromUtf8("阈值上限"), upper_);
    layout->addRow(QString::fromUtf8("采样值"), average_);
    layout->addRow(QString::fromUtf8("阈值下限"), lower_);
    layout->addRow(buttons);
}

void CCellParaSettingDlg::accept() {
    const std::optional<std::int32_t> upper = ExactInteger(upper_->text().toStdString());
    const std::optional<std::int32_t> lower = ExactInteger(lower_->text().toStdString());
    // Neither value is stored when either fails. Returning without QDialog::accept keeps the
    // dialog open. When both texts are bad, the upper one is reported.
    if (!upper || !lower) {
        const QString text = (!upper ? upper_ : lower_)->text();
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                        QString::fromUtf8(!upper ? "阈值上限" : "阈值下限") + QString::fromUtf8("“") + text +
                            QString::fromUtf8("”不是有效的整数！"),
                        false});
        return;
    }
    SampleLimitSet& set = station_.Parameters().sampleLimits;
    // The parameter set is written before the grid lock is taken; only the grid calls run under
    // the lock.
    set.upper[y_][x_] = *upper;
    set.lower[y_][x_] = *lower;
    grid::CColorGrid& grid = station_.Grid();
    // The guard is held until accept returns, including QDialog::accept.
    const auto guard = grid.Lock();
    StoreInGrid(grid.GetSampleUpper(), y_, x_, *upper,
                [&](const grid::IntMatrix& m) { grid.SetSampleUpper(m); });
    StoreInGrid(grid.GetSampleLower(), y_, x_, *lower,
                [&](const grid::IntMatrix& m) { grid.SetSampleLower(m); });
    QDialog::accept();
}

}  // namespace zx
