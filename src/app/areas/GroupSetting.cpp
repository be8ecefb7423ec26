/*
 * Builds a dialog with three editable number fields (lower threshold, upper threshold, gain)
 * filled from the caller's Values, a read-only information line, and accept and reject buttons.
 * The window caption follows the area kind. On OK, accept first converts the fields in order and
 * stops at the first one that is not a number. It then applies the range checks in a fixed order
 * and shows only the first refusal. Only when every step passes does QDialog::accept close the
 * dialog, so a caller that sees Accepted reads values that passed all checks.
 */
#include "app/areas/GroupSetting.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DialogInteger.h"
#include "app/OperatorMessages.h"

namespace zx {

namespace {

const char* const kLowerLabel = "阈值下限";
const char* const kUpperLabel = "阈值上限";
const char* const kGainLabel = "增益";
const char* const kThresholdsReversed = "阈值下限不能大于阈值上限";
const char* const kGainOutOfRange = "增益不能大于255或者为负数";
// The controller keeps each threshold in 16 bits: a larger or negative one would arrive cut.
const char* const kThresholdOutOfRange = "阈值必须在0到65535之间";
// The limit matches the 16-bit field each threshold is stored in.
constexpr std::int32_t kThresholdMax = 65535;
constexpr int kTextLimit = 255;
constexpr std::int32_t kGainMax = 255;
constexpr int kLineEditMargins = 16;  // frame and text margins of a line edit, with room to spare

QLineEdit* NumberEdit(int id, std::int32_t value, QWidget* parent) {
    // Each field starts as the caller's number in plain decimal.
    auto* edit = new QLineEdit(QString::asprintf("%d", value), parent);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(kTextLimit);
    return edit;
}

QPushButton* Button(QDialogButtonBox* box, int id, const char* text, QDialogButtonBox::ButtonRole role) {
    // The role makes the box emit accepted or rejected for this button, which the constructor
    // connects below.
    QPushButton* button = box->addButton(QString::fromUtf8(text), role);
    button->setObjectName(QString::number(id));
    return button;
}

}  // namespace

// Any area kind other than the three constants gets the fallback caption.
QString GroupSetting::CaptionOf(int areaKind) {
    switch (areaKind) {
        case kDefaultTouchArea:
            return QString::fromUtf8("触摸屏参数设置(默认)");
        case kTouchArea:
            return QString::fromUtf8("触摸屏参数设置");
        case kKeyArea:
            return QString::fromUtf8("按键参数设置");
        default:
            return QString::fromUtf8("无法识别");
    }
}

// The edits are created with the dialog as parent, so the dialog owns them and deletes them with
// itself.
GroupSetting::GroupSetting(const Values& values, OperatorMessages& messages, QWidget* parent)
    : QDialog(parent),
      values_(values),
      messages_(messages),
      lower_(NumberEdit(1014, values.lower, this)),
      upper_(NumberEdit(1015, values.upper, this)),
      gain_(NumberEdit(1016, values.gain, this)),
      information_(new QLineEdit(values.information, this)) {
    setObjectName(QStringLiteral("131"));
    setWindowTitle(CaptionOf(values.areaKind));
    information_->setObjectName(QStringLiteral("1017"));
    information_->setReadOnly(true);
    // The statistics of an area opened by a double-click are a long line: shown whole.
    information_->setMinimumWidth(information_->fontMetrics().horizontalAdvance(values.information) +
                                  kLineEditMargins);

    auto* fields = new QFormLayout;
    fields->addRow(QString::fromUtf8(kLowerLabel), lower_);
    fields->addRow(QString::fromUtf8(kUpperLabel), upper_);
    fields->addRow(QString::fromUtf8(kGainLabel), gain_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = Button(buttons, 1, "确认", QDialogButtonBox::AcceptRole);
    Button(buttons, 2, "放弃", QDialogButtonBox::RejectRole);
    // Making OK the default button lets Enter in any field run accept and its checks.
    ok->setDefault(true);
    // Routing accepted to the override makes every OK pass through conversion and checks rather
    // than closing directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &GroupSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GroupSetting::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(information_);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

bool GroupSetting::Convert(QLineEdit* edit, const char* field, std::int32_t& target) {
    const std::optional<std::int32_t> value = ParseDialogInteger(edit->text());
    // On failure, target keeps its old value and focus moves to the offending field, so the
    // operator can correct it.
    if (!value) {
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                        NotAnIntegerMessage(QString::fromUtf8(field)), false});
        edit->setFocus();
        return false;
    }
    target = *value;
    return true;
}

void GroupSetting::accept() {
    // Evaluation short-circuits. If upper fails, lower has already been stored into values_ and
    // gain has not been read.
    if (!Convert(lower_, kLowerLabel, values_.lower) || !Convert(upper_, kUpperLabel, values_.upper) ||
        !Convert(gain_, kGainLabel, values_.gain))
        return;
    const char* refusal = nullptr;
    // Equal thresholds are refused too, so lower 100 with upper 100 gives the reversed-threshold
    // message. Only the first failing check speaks: lower 70000, upper 80000 and gain 300 get the
    // gain message.
    if (values_.lower >= values_.upper)
        refusal = kThresholdsReversed;
    else if (values_.gain < 0 || values_.gain > kGainMax)
        refusal = kGainOutOfRange;
    else if (values_.lower < 0 || values_.upper > kThresholdMax)
        refusal = kThresholdOutOfRange;
    if (refusal != nullptr) {
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt, QString::fromUtf8(refusal), false});
        // Returning without closing leaves the converted numbers in values_.
        return;
    }
    QDialog::accept();
}

}  // namespace zx
