/*
 * Builds a dialog that asks for one whole-number percentage for the nodes a scope names, and shows
 * that scope's caption and read-only description above an explanation label. The edit starts from
 * the scope's percent, and so does percent_, which Percent() returns. On OK, accept parses the
 * edit. A valid number is stored and the dialog closes. Any other text shows a warning through the
 * shared operator messages, and the dialog stays open with the percentage unchanged.
 */
#include "app/adjacent/CAdjacentDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <optional>

#include "app/OkCancelButtons.h"

namespace zx {

namespace {

constexpr int kPercentEdit = 1098;
constexpr int kDescription = 1017;
const char* const kExplanation =
    "所选区内所有的点与这个点相邻周围点的数据偏差监控，若相邻点超出当前点的百分比上下限，即监控偏差超出设置"
    "范围，不能出PASS。对于水滴屏圆角位置，可以单独设置点的百分比。";

// A whole number in 32 bits, blanks around it and a sign allowed.
std::optional<int> Integer(const QString& text) {
    bool ok = false;
    // Blanks are trimmed before a base-10 parse, so " +7 " gives 7 and "-5" gives -5. Text such as
    // "12.5" or "" fails, and so does a number beyond the int range, because toInt then reports
    // failure.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

CAdjacentDlg::CAdjacentDlg(const AdjacentScope& scope, int numberingBase, OperatorMessages& messages,
                           QWidget* parent)
    : QDialog(parent),
      messages_(messages),
      percent_(scope.percent),
      percentEdit_(new QLineEdit(this)),
      description_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("149"));
    // The caption and the description come from the same scope text, with numberingBase passed
    // through untouched.
    const AdjacentScopeTexts texts = DescribeAdjacentScope(scope, numberingBase);
    setWindowTitle(QString::fromStdString(texts.caption));

    percentEdit_->setObjectName(QString::number(kPercentEdit));
    percentEdit_->setText(QString::number(scope.percent));
    description_->setObjectName(QString::number(kDescription));
    description_->setReadOnly(true);
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description_->setPlainText(QString::fromStdString(texts.description));
    // The height is three text lines plus 12 pixels; a line spacing of 16 gives 60 px. It is fixed
    // so that the layout neither stretches nor squeezes the description.
    description_->setFixedHeight(3 * description_->fontMetrics().lineSpacing() + 12);

    auto* explanation = new QLabel(QString::fromUtf8(kExplanation), this);
    explanation->setWordWrap(true);
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(new QLabel(QString::fromUtf8("百分比"), this));
    percentRow->addWidget(percentEdit_, 1);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), this));

    auto* group = new QGroupBox(QString::fromUtf8("参数设置"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(percentRow);
    groupLayout->addWidget(description_);
    groupLayout->addWidget(explanation);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancelButtons(this));
    // The height comes from sizeHint, so this call has to follow the layout that is built above
    // it.
    resize(420, sizeHint().height());
}

void CAdjacentDlg::accept() {
    const std::optional<int> value = Integer(percentEdit_->text());
    if (!value) {
        messages_.show(
            {OperatorMessage::Icon::Warning, std::nullopt, QString::fromUtf8(kNotAnInteger), false});
        percentEdit_->setFocus();
        // Selecting the refused text lets the operator type over it at once.
        percentEdit_->selectAll();
        return;
    }
    // Any whole number passes here, the sign included; percent_ changes only on this path.
    percent_ = *value;
    QDialog::accept();
}

}  // namespace zx
