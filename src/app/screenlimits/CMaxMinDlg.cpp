/*
 * Builds the screen limits dialog from two tables. kLimits ties each limit's check box and edit to
 * its ScreenLimitSettings members, through pointers to members, and to its store names. kViewBoxes
 * ties each display box to a ViewMode bit. The constructor fills the controls from the referenced
 * settings and wires the check boxes to change those settings at once. accept parses all five
 * edits with Number before anything is written. It then writes each enable and value to the
 * settings and to the store under kScreenThresholdKey, and rebuilds ViewMode from the boxes.
 */
#include "app/screenlimits/CMaxMinDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <limits>
#include <optional>

#include "app/OkCancelButtons.h"
#include "params/StationSettingsKeys.h"

namespace zx {

namespace {

using S = ScreenLimitSettings;

// One limit pair: its controls, its settings and their names in the store.
struct Limit {
    // Control IDs, set as the widgets' object names.
    int check;
    int edit;
    const char* text;
    // Pointers to members, used as settings_.*enable and settings_.*value; both are 32-bit, like
    // the values the store writes.
    std::int32_t S::*enable;
    std::int32_t S::*value;
    const char* enableName;
    const char* valueName;
};

// In the order "OK" takes and stores them.
constexpr std::array<Limit, 5> kLimits{{
    {1102, 1099, "屏幕数据不大于(最大值)", &S::RawdataMaxEnable, &S::RawdataMax, "RawdataMaxEnable",
     "RawdataMax"},
    {1103, 1101, "屏幕数据不小于(最小值)", &S::RawdataMinEnable, &S::RawdataMin, "RawdataMinEnable",
     "RawdataMin"},
    {1104, 1067, "幅度不大于（最大值减去最小值）", &S::RawdataRangeEnable, &S::RawdataRange,
     "RawdataRangeEnable", "RawdataRange"},
    {1106, 1069, "幅度小于数值，忽略方差", &S::RawdataRangeDiscardVarianceEnable,
     &S::RawdataRangeDiscardVariance, "RawdataRangeDiscardVarianceEnable", "RawdataRangeDiscardVariance"},
    {1105, 1068, "方差（平整度）", &S::RawdataVarianceEnable, &S::RawdataVariance, "RawdataVarianceEnable",
     "RawdataVariance"},
}};

// The display boxes and their ViewMode bits.
struct ViewBox {
    int id;
    const char* text;
    // The ViewMode bit this box sets or clears.
    std::int32_t bit;
};
// Listed in display order, so the bits run 1, 4, 2.
constexpr std::array<ViewBox, 3> kViewBoxes{
    {{1107, "显示区域", 1}, {1110, "状态栏", 4}, {1108, "程序标题栏", 2}}};

// %1 is filled with the text of the limit's check box.
const char* const kNotANumber = "“%1”必须是 0 到 2147483647 之间的整数，设置未保存。";

// A plain unsigned decimal number that the store's 32-bit signed values hold.
std::optional<std::int32_t> Number(const QString& text) {
    // Empty text is refused. More than 10 digits cannot fit an int32, and the cap keeps the 64-bit
    // sum below 10^10, so it cannot overflow.
    if (text.isEmpty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        // Only ASCII digits pass: a sign, a space or a separator refuses the text, so negative
        // values cannot be entered.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    // Example: "2147483647" passes; "2147483648" also has 10 digits but exceeds the maximum and is
    // refused.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

CMaxMinDlg::CMaxMinDlg(ScreenLimitSettings& settings, const CRegEditClass& store, OperatorMessages& messages,
                       QWidget* parent)
    : QDialog(parent), settings_(settings), store_(store), messages_(messages) {
    setObjectName(QStringLiteral("151"));
    setWindowTitle(QString::fromUtf8("最大最小值限定"));

    auto* thresholds = new QGroupBox(QString::fromUtf8("阈值"), this);
    auto* grid = new QGridLayout(thresholds);
    for (std::size_t i = 0; i < kLimits.size(); ++i) {
        const Limit& limit = kLimits[i];
        QCheckBox* check = Check(limit.check, limit.text);
        // The edit starts with the current value in decimal.
        auto* edit = new QLineEdit(QString::number(settings_.*limit.value), this);
        edit->setObjectName(QString::number(limit.edit));
        check->setChecked(settings_.*limit.enable != 0);
        edit->setEnabled(check->isChecked());
        // A click writes the enable into the referenced settings at once, before OK; cancelling
        // this dialog does not undo it.
        connect(check, &QCheckBox::clicked, this, [this, edit, enable = limit.enable](bool checked) {
            settings_.*enable = checked ? 1 : 0;
            edit->setEnabled(checked);
        });
        // enables_, edits_ and views_ use the same indices as kLimits and kViewBoxes; accept
        // relies on that.
        enables_[i] = check;
        edits_[i] = edit;
        grid->addWidget(check, static_cast<int>(i), 0);
        grid->addWidget(edit, static_cast<int>(i), 1);
    }

    auto* view = new QGroupBox(QString::fromUtf8("显示"), this);
    auto* viewLayout = new QHBoxLayout(view);
    for (std::size_t i = 0; i < kViewBoxes.size(); ++i) {
        const ViewBox& box = kViewBoxes[i];
        QCheckBox* check = Check(box.id, box.text);
        views_[i] = check;
        check->setChecked((settings_.ViewMode & box.bit) != 0);
        connect(check, &QCheckBox::clicked, this, [this, bit = box.bit](bool checked) {
            // Sets or clears only this box's bit, leaving the other ViewMode bits as they are.
            settings_.ViewMode = checked ? settings_.ViewMode | bit : settings_.ViewMode & ~bit;
        });
        viewLayout->addWidget(check);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(thresholds);
    layout->addWidget(view);
    layout->addWidget(OkCancelButtons(this));
}

QCheckBox* CMaxMinDlg::Check(int id, const char* text) {
    auto* check = new QCheckBox(QString::fromUtf8(text), this);
    check->setObjectName(QString::number(id));
    return check;
}

void CMaxMinDlg::accept() {
    // All five values are parsed before any write, so a refusal stores nothing.
    std::array<std::int32_t, 5> values{};
    for (std::size_t i = 0; i < kLimits.size(); ++i) {
        const std::optional<std::int32_t> value = Number(edits_[i]->text());
        if (!value) {
            messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                            QString::fromUtf8(kNotANumber).arg(enables_[i]->text()), false});
            // The offending edit gets focus with its text selected, and the dialog stays open.
            edits_[i]->setFocus();
            edits_[i]->selectAll();
            return;
        }
        values[i] = *value;
    }
    for (std::size_t i = 0; i < kLimits.size(); ++i) {
        const Limit& limit = kLimits[i];
        // The enable is read again from the box, even though clicks have already set it.
        settings_.*limit.enable = enables_[i]->isChecked() ? 1 : 0;
        store_.WriteDword(kScreenThresholdKey, limit.enableName, settings_.*limit.enable);
        settings_.*limit.value = values[i];
        store_.WriteDword(kScreenThresholdKey, limit.valueName, settings_.*limit.value);
    }
    // ViewMode is rebuilt from the three boxes alone, so on OK any bit other than 1, 2 and 4 is
    // cleared, unlike a click, which keeps them.
    settings_.ViewMode = 0;
    for (std::size_t i = 0; i < kViewBoxes.size(); ++i)
        if (views_[i]->isChecked()) settings_.ViewMode |= kViewBoxes[i].bit;
    store_.WriteDword(kScreenThresholdKey, "ViewMode", settings_.ViewMode);
    // Closes as Accepted only after every write.
    QDialog::accept();
}

}  // namespace zx
