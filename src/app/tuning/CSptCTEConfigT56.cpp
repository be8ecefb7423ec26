/*
 * Builds the single-layer T56 settings dialog from a T56Controls value and reads it back the same
 * way: Fill puts the values into the widgets, and Controls collects them. numbers_ is indexed like
 * kT56NumberFields and controls.numbers, and BuildNumberGrid places each edit by looking up its
 * control id in that table. Apply-and-close goes through accept, which closes only when apply is
 * absent or returns true. Apply calls the function and stays open whatever it returns, and Cancel
 * rejects.
 */
#include "app/tuning/CSptCTEConfigT56.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zx {

namespace {

constexpr int kEnabled = 1062;
constexpr int kCalibration = 1063;
constexpr int kOptimalIntegration = 1064;
constexpr int kDelaySequence = 1066;
constexpr int kMultipleYFilter = 1067;
constexpr int kModeOr = 1068;
constexpr int kModeAnd = 1069;
constexpr int kNoiseControl = 1071;

// Position of a number edit in kT56NumberFields.
constexpr std::size_t FieldOf(int control) {
    // A linear search by control id; an id not in the table gives kT56NumberFields.size().
    for (std::size_t i = 0; i < kT56NumberFields.size(); ++i)
        if (kT56NumberFields[i].control == control) return i;
    return kT56NumberFields.size();
}

// The four Y rows: label, left edit, right edit ("left * right / 256").
struct YRow {
    const char* label;
    int left;
    int right;
};
// Each row shows its left edit, "*", its right edit and "/256"; both ids are looked up in
// kT56NumberFields.
constexpr YRow kYRows[] = {{"Low Y 乘数", 1076, 1075},
                           {"Low Y 除数", 1078, 1077},
                           {"High Y 乘数", 1080, 1079},
                           {"High Y 除数", 1084, 1083}};

// The single edits with their labels, in the dialog's order.
struct Labelled {
    const char* label;
    int control;
};
// Placed above the Y rows, one per grid row, in this order.
constexpr Labelled kSingleEdits[] = {
    {"整合时间", 1065}, {"杂讯滤除阈值", 1070}, {"触摸偏压", 1072}, {"基准尺度", 1073}, {"偏移限量", 1074}};

QPushButton* Button(int id, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::number(id));
    // Without auto-default, no button becomes the dialog's default when it takes focus, so Enter
    // in an edit presses none of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CSptCTEConfigT56::CSptCTEConfigT56(const T56Controls& controls, Apply apply, QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      enabled_(Check(kEnabled, "单层膜高级设定使能")),
      calibration_(Check(kCalibration, "校准优化（不建议使用）")),
      optimalIntegration_(Check(kOptimalIntegration, "最佳集成控制")),
      multipleYFilter_(Check(kMultipleYFilter, "使能多个Y杂讯滤除")),
      noiseControl_(Check(kNoiseControl, "使能杂讯控制")),
      modeOr_(new QRadioButton(QString::fromUtf8("或"), this)),
      modeAnd_(new QRadioButton(QString::fromUtf8("与"), this)),
      delaySequence_(new QPlainTextEdit(this)) {
    setWindowTitle(QString::fromUtf8("高阶增益设置"));
    // Calibration is shown and filled but the user cannot change it; Controls still reads its
    // state.
    calibration_->setEnabled(false);
    // Index i of numbers_ holds the edit for kT56NumberFields[i], the same index that Fill and
    // Controls use for controls.numbers.
    for (std::size_t i = 0; i < numbers_.size(); ++i) numbers_[i] = Edit(kT56NumberFields[i].control);

    modeOr_->setObjectName(QString::number(kModeOr));
    modeAnd_->setObjectName(QString::number(kModeAnd));
    // The group keeps the two radio buttons exclusive; neither is checked until Fill sets one.
    auto* modes = new QButtonGroup(this);
    modes->addButton(modeOr_);
    modes->addButton(modeAnd_);
    auto* modeBox = new QGroupBox(QString::fromUtf8("计算模式"), this);
    auto* modeLayout = new QHBoxLayout(modeBox);
    modeLayout->addWidget(modeOr_);
    modeLayout->addWidget(modeAnd_);

    delaySequence_->setObjectName(QString::number(kDelaySequence));
    delaySequence_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    delaySequence_->setFont(fixed);
    // Sixteen groups per line, all of them in view.
    const QFontMetrics metrics = delaySequence_->fontMetrics();
    // Example: if "000," is 32 pixels wide, the edit is at least 16*32+24 = 536 pixels wide.
    delaySequence_->setMinimumWidth(16 * metrics.horizontalAdvance(QStringLiteral("000,")) + 24);
    // The height is fixed at four line spacings, so the left column does not grow with the text.
    delaySequence_->setFixedHeight(4 * metrics.lineSpacing());

    auto* left = new QVBoxLayout;
    for (QCheckBox* check : {enabled_, calibration_, optimalIntegration_}) left->addWidget(check);
    left->addWidget(new QLabel(QString::fromUtf8("X 延时序列(每个数字对应一个X行数)"), this));
    left->addWidget(delaySequence_);
    left->addWidget(multipleYFilter_);
    left->addWidget(modeBox);
    left->addWidget(noiseControl_);
    left->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    // The left column and the number grid share spare width 3 to 2.
    columns->addLayout(BuildNumberGrid(), 2);

    auto* buttons = new QHBoxLayout;
    // Object names are the button ids 1, kApply and 2.
    QPushButton* applyAndClose = Button(1, "应用并关闭窗体", this);
    QPushButton* applyOnly = Button(kApply, "应用", this);
    QPushButton* cancel = Button(2, "取消", this);
    connect(applyAndClose, &QPushButton::clicked, this, &QDialog::accept);
    // Applies without closing; the apply function's result is ignored here.
    connect(applyOnly, &QPushButton::clicked, this, [this] {
        if (apply_) apply_(Controls());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    for (QPushButton* button : {applyAndClose, applyOnly, cancel}) buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // Filled last, once every widget and the numbers_ array exist.
    Fill(controls);
}

QCheckBox* CSptCTEConfigT56::Check(int id, const char* text) {
    auto* check = new QCheckBox(QString::fromUtf8(text), this);
    check->setObjectName(QString::number(id));
    return check;
}

QLineEdit* CSptCTEConfigT56::Edit(int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setMaximumWidth(60);
    return edit;
}

QLayout* CSptCTEConfigT56::BuildNumberGrid() {
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Labelled& single : kSingleEdits) {
        grid->addWidget(new QLabel(QString::fromUtf8(single.label), this), row, 0);
        // Looks the edit up by its control id, so the grid's order comes from kSingleEdits and
        // kYRows, not from the table.
        grid->addWidget(numbers_[FieldOf(single.control)], row, 1);
        ++row;
    }
    for (const YRow& y : kYRows) {
        grid->addWidget(new QLabel(QString::fromUtf8(y.label), this), row, 0);
        grid->addWidget(numbers_[FieldOf(y.left)], row, 1);
        grid->addWidget(new QLabel(QStringLiteral("*"), this), row, 2);
        grid->addWidget(numbers_[FieldOf(y.right)], row, 3);
        grid->addWidget(new QLabel(QStringLiteral("/256"), this), row, 4);
        ++row;
    }
    // An empty stretching row below the last one keeps the rows packed at the top.
    grid->setRowStretch(row, 1);
    return grid;
}

void CSptCTEConfigT56::Fill(const T56Controls& controls) {
    enabled_->setChecked(controls.enabled);
    calibration_->setChecked(controls.calibration);
    optimalIntegration_->setChecked(controls.optimalIntegration);
    multipleYFilter_->setChecked(controls.multipleYFilter);
    noiseControl_->setChecked(controls.noiseControl);
    if (controls.mode == T56Controls::Mode::Or) modeOr_->setChecked(true);
    // Any other mode leaves both radio buttons unchecked.
    if (controls.mode == T56Controls::Mode::And) modeAnd_->setChecked(true);
    // The edit shows line breaks as LF; the values read the same either way.
    delaySequence_->setPlainText(QString::fromStdString(controls.delaySequence).remove(QLatin1Char('\r')));
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        numbers_[i]->setText(QString::fromStdString(controls.numbers[i]));
}

T56Controls CSptCTEConfigT56::Controls() const {
    T56Controls controls;
    controls.enabled = enabled_->isChecked();
    controls.calibration = calibration_->isChecked();
    controls.optimalIntegration = optimalIntegration_->isChecked();
    controls.multipleYFilter = multipleYFilter_->isChecked();
    controls.noiseControl = noiseControl_->isChecked();
    // Neither is read back only when no radio button is checked, as after Fill with a mode other
    // than Or or And.
    controls.mode = modeOr_->isChecked()    ? T56Controls::Mode::Or
                    : modeAnd_->isChecked() ? T56Controls::Mode::And
                                            : T56Controls::Mode::Neither;
    // toStdString gives UTF-8, and the text keeps only LF line breaks.
    controls.delaySequence = delaySequence_->toPlainText().toStdString();
    for (std::size_t i = 0; i < numbers_.size(); ++i) controls.numbers[i] = numbers_[i]->text().toStdString();
    return controls;
}

void CSptCTEConfigT56::accept() {
    if (apply_ && !apply_(Controls())) return;
    QDialog::accept();
}

}  // namespace zx
