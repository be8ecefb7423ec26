/*
 * Edits the placement trigger and the stable frame count. The constructor fills the statistics
 * line from the grid, then loads the stored settings into stored_ and the edits. accept parses
 * both texts first. It then writes both to the store, hands the values to apply, and closes even
 * when a write failed.
 */
#include "app/placement/CPlaceTriggerDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "acquisition/Station.h"
#include "params/StationSettingsKeys.h"
#include "params/StationSettingsLoader.h"
#include "params/TextNumbers.h"

namespace zx {

namespace {

QLineEdit* Edit(QWidget* parent, const char* id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

}  // namespace

CPlaceTriggerDlg::CPlaceTriggerDlg(Station& station, OperatorMessages& messages, Apply apply, QWidget* parent)
    : QDialog(parent),
      station_(station),
      messages_(messages),
      apply_(std::move(apply)),
      statistics_(Edit(this, "1113")),
      trigger_(Edit(this, "1114")),
      stable_(Edit(this, "1115")) {
    setObjectName(QStringLiteral("155"));
    setWindowTitle(QString::fromUtf8("设定产品放置阈值对话框"));
    statistics_->setReadOnly(true);
    statistics_->setMinimumWidth(300);
    RefreshStatistics();
    stored_ = LoadPlacementSettings(station_.Store());
    trigger_->setText(QString::number(stored_.Trigger));
    stable_->setText(QString::number(stored_.StableFrameCnt));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(QString::fromUtf8("当前采样值:"), statistics_);
    layout->addRow(QString::fromUtf8("设定有产品放置阈值:"), trigger_);
    layout->addRow(QString::fromUtf8("稳定帧数:"), stable_);
    layout->addRow(buttons);
}

void CPlaceTriggerDlg::RefreshStatistics() {
    std::int32_t max = 0;
    std::int32_t min = 0;
    std::int32_t average = 0;
    // Only the three outputs are used; each starts at 0.
    station_.Grid().GetAreaStats(max, min, average, 0);
    statistics_->setText(QString::asprintf("最大值=%d,最小值=%d,平均值=%d", max, min, average));
}

void CPlaceTriggerDlg::accept() {
    // The bound INT32_MAX keeps the later cast to int32 exact, so "2147483648" is refused here.
    const auto trigger = ExactUnsigned(trigger_->text().toStdString(), INT32_MAX);
    const auto stable = ExactUnsigned(stable_->text().toStdString(), INT32_MAX);
    if (!trigger || !stable) {
        const QString field = QString::fromUtf8(!trigger ? "设定有产品放置阈值" : "稳定帧数");
        const QString text = (!trigger ? trigger_ : stable_)->text();
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                        field + QString::fromUtf8("“") + text + QString::fromUtf8("”不是有效的正整数！"),
                        false});
        return;
    }
    // stored_ changes before the writes, so Stored() gives the new values even when saving fails.
    stored_ = {static_cast<std::int32_t>(*trigger), static_cast<std::int32_t>(*stable)};
    const CRegEditClass& store = station_.Store();
    // A write succeeds when it returns 0. The && stops after a failed Trigger write, so
    // StableFrameCnt is then not written.
    const bool written = store.WriteDword(kOutPutSettingKey, "Trigger", stored_.Trigger) == 0 &&
                         store.WriteDword(kOutPutSettingKey, "StableFrameCnt", stored_.StableFrameCnt) == 0;
    // The station tests with the new values from the next frame on, kept or not.
    if (apply_) apply_(stored_);
    // The warning comes after apply and does not keep the dialog open.
    if (!written)
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                        QString::fromUtf8("设置无法保存，本次运行仍使用新的数值！"), false});
    QDialog::accept();
}

}  // namespace zx
