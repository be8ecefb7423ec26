/*
 * Edits a SampleLimitsSession through tables and band controls. The constructor builds the
 * widgets, sets default band values and then shows the session set's band and tables. Each action
 * follows the same order: call the session, redraw both tables with ShowTables, then show any
 * returned non-empty text as a message. The message therefore appears over tables that already
 * show the new state. Band controls reach the session only as texts, through Texts, in
 * DeriveLimits and TakeImportedBand.
 */
#include "app/samples/CAdvancedDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/commands/ParameterFileDialog.h"
#include "app/samples/SampleTables.h"

namespace zx {

// Shown before every legacy file is read, whatever the outcome.
const char* const CAdvancedDlg::kImportNotice =
    "温馨提示：\r\n 软件版本V1.3.0.10之后的所有版本有三种测试模式\r\n（1）阈值模式。\r\n（2）上下限模式。\r\n"
    "（3）相邻点模式。\r\n这三种测试模式逻辑为相与的关系，即最终测试结果为三种测试模式共同作用的结果，"
    "三种测试模式都启用的情况下都测试通过，才会显示PASS。\r\n为了向后兼容，旧版参数导入时，会自动重设阈值模式"
    "的上下限，"
    "请注意！\r\n老版本的上下限模式参数文件不再支持单独保存，统一保存在主界面的新版本参数文件中。";

namespace {

// Object names of the two menu actions.
constexpr int kImportCommand = 32800;
constexpr int kSavedWithMainFileNote = 32801;

QPushButton* Button(QWidget* parent, const char* id, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(id));
    // No button is auto-default, so Enter in an edit presses none of them.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Edit(QWidget* parent, const char* id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    edit->setFixedWidth(70);
    return edit;
}

}  // namespace

CAdvancedDlg::CAdvancedDlg(SampleLimitsSession& session, OperatorMessages& messages, QWidget* parent)
    : QDialog(parent), session_(session), messages_(messages) {
    setObjectName(QStringLiteral("138"));
    setWindowTitle(QString::fromUtf8("样本上下限比对设置窗口"));
    BuildWindow();
    SetControlDefaults();
    // ShowBand replaces every value SetControlDefaults set here. The defaults are seen only after
    // ClearAll.
    ShowBand(session_.Set());
    ShowTables();
}

CAdvancedDlg::~CAdvancedDlg() = default;

void CAdvancedDlg::BuildWindow() {
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("139"));
    QAction* import = menu->addAction(QString::fromUtf8("老版本参数文件导入(&O)"));
    import->setObjectName(QString::number(kImportCommand));
    QAction* note = menu->addAction(QString::fromUtf8("老版本参数统一保存在主界面新版参数文件中(&S)"));
    note->setObjectName(QString::number(kSavedWithMainFileNote));
    // Disabled and connected to nothing: the item only carries its text.
    note->setEnabled(false);
    connect(import, &QAction::triggered, this, &CAdvancedDlg::ImportLegacyParameters);

    tables_ = std::make_unique<SampleTables>(this);
    connect(tables_->Samples(), &QTableWidget::cellClicked, this, &CAdvancedDlg::OnSampleCell);
    // Only the row of a limit-table click matters.
    connect(tables_->Limits(), &QTableWidget::cellClicked, this, [this](int row, int) { OnLimitCell(row); });

    QPushButton* sample = Button(this, "1049", "采样");
    percentMode_ = new QRadioButton(QString::fromUtf8("百分比模式"), this);
    percentMode_->setObjectName(QStringLiteral("1044"));
    percent_ = Edit(this, "1045");
    offsetMode_ = new QRadioButton(QString::fromUtf8("偏移量模式"), this);
    offsetMode_->setObjectName(QStringLiteral("1046"));
    lowerOffset_ = Edit(this, "1047");
    upperOffset_ = Edit(this, "1048");
    QPushButton* derive = Button(this, "1050", "设置上下限");
    QPushButton* clear = Button(this, "1051", "清空&&默认值");
    QPushButton* ok = Button(this, "1", "确认");
    QPushButton* cancel = Button(this, "2", "放弃");
    connect(sample, &QPushButton::clicked, this, &CAdvancedDlg::TakeSample);
    // The session's limit mode changes on the click itself, before any limits are derived.
    connect(percentMode_, &QRadioButton::clicked, this, [this] { session_.SetLimitMode(kLimitModePercent); });
    connect(offsetMode_, &QRadioButton::clicked, this, [this] { session_.SetLimitMode(kLimitModeOffset); });
    connect(derive, &QPushButton::clicked, this, &CAdvancedDlg::DeriveLimits);
    connect(clear, &QPushButton::clicked, this, &CAdvancedDlg::ClearAll);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* controls = new QHBoxLayout;
    controls->addWidget(sample);
    controls->addSpacing(20);
    controls->addWidget(percentMode_);
    controls->addWidget(percent_);
    controls->addWidget(new QLabel(QStringLiteral("%"), this));
    controls->addSpacing(20);
    controls->addWidget(offsetMode_);
    controls->addWidget(new QLabel(QString::fromUtf8("下限"), this));
    controls->addWidget(lowerOffset_);
    controls->addWidget(new QLabel(QString::fromUtf8("上限"), this));
    controls->addWidget(upperOffset_);
    controls->addSpacing(20);
    controls->addWidget(derive);
    controls->addWidget(clear);
    controls->addStretch();
    controls->addWidget(ok);
    controls->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(tables_->Samples(), 3);
    layout->addWidget(tables_->Limits(), 1);
    layout->addLayout(controls);
    resize(1000, 640);
}

void CAdvancedDlg::SetControlDefaults() {
    SetModeChecks(true, false);
    percent_->setText(QStringLiteral("10"));
    lowerOffset_->setText(QStringLiteral("1000"));
    upperOffset_->setText(QStringLiteral("1000"));
}

void CAdvancedDlg::ShowBand(const SampleLimitSet& set) {
    // A limitMode matching neither constant leaves both buttons off.
    SetModeChecks(set.limitMode == kLimitModePercent, set.limitMode == kLimitModeOffset);
    // The percent is kept in hundredths. 1050 shows as "10.5", and 1000 shows as "10", because %g
    // drops trailing zeros.
    percent_->setText(QString::asprintf("%g", set.percent / 100.0));
    lowerOffset_->setText(QString::number(set.lowerOffset));
    upperOffset_->setText(QString::number(set.upperOffset));
}

// The two radio buttons as given, both off included.
void CAdvancedDlg::SetModeChecks(bool percent, bool offset) {
    // With auto-exclusivity on, Qt refuses to uncheck the checked button. Switching it off lets
    // both buttons end up off, or both on.
    percentMode_->setAutoExclusive(false);
    offsetMode_->setAutoExclusive(false);
    percentMode_->setChecked(percent);
    offsetMode_->setChecked(offset);
    percentMode_->setAutoExclusive(true);
    offsetMode_->setAutoExclusive(true);
}

BandTexts CAdvancedDlg::Texts() const {
    return {percentMode_->isChecked(), percent_->text().toStdString(), lowerOffset_->text().toStdString(),
            upperOffset_->text().toStdString()};
}

void CAdvancedDlg::ShowTables() {
    tables_->ShowSamples(session_.Set().sampleList, session_.HeaderChecks());
    tables_->ShowLimits(session_.Set().parameterList);
}

void CAdvancedDlg::OnSampleCell(int row, int column) {
    // Row 0 holds a check per column, toggled in the session.
    if (row == 0) {
        session_.ToggleHeaderCheck(column);
        ShowTables();
        return;
    }
    if (column == 0) {
        // The session may refuse the toggle; the returned text explains why.
        const std::string refused = session_.ToggleSample(row);
        ShowTables();
        if (!refused.empty()) Tell(refused);
        return;
    }
    // Any other cell shows that sample.
    session_.ShowSample(row);
}

void CAdvancedDlg::OnLimitCell(int row) {
    session_.ShowLimitRow(row);
}

void CAdvancedDlg::TakeSample() {
    // When no product is present, the operator is asked, with the placement value filled into
    // kNoProduct. The answer goes back to the session.
    const std::string failed = session_.TakeSample([this](std::int32_t placementValue) {
        return messages_.ask({OperatorMessage::Icon::Warning, std::nullopt,
                              QString::fromUtf8(SampleLimitsSession::kNoProduct).arg(placementValue), false});
    });
    ShowTables();
    if (!failed.empty()) Tell(failed);
}

void CAdvancedDlg::DeriveLimits() {
    const std::string refused = session_.DeriveLimits(Texts());
    ShowTables();
    if (!refused.empty()) Tell(refused);
}

void CAdvancedDlg::ClearAll() {
    // The band controls go back to percent mode, 10 and 1000/1000 after the session is cleared.
    session_.Clear();
    ShowTables();
    SetControlDefaults();
}

void CAdvancedDlg::ImportLegacyParameters() {
    const std::optional<QString> chosen =
        ChooseFileToOpen(this, QString::fromUtf8("配置文件(*.ini)"), QStringLiteral("ini"));
    // A cancelled file choice does nothing; the notice is not shown either.
    if (!chosen) return;
    const std::filesystem::path file = chosen->toStdString();

    messages_.show({OperatorMessage::Icon::Information, QString::fromUtf8(kNoticeCaption),
                    QString::fromUtf8(kImportNotice), false});
    const SampleLimitsSession::ImportOutcome outcome = session_.ReadAndApplyLegacy(file);
    // A refusal stops here: the band controls and tables stay as they were.
    if (!outcome.refusal.empty()) {
        Tell("参数导入失败！\n" + outcome.refusal);
        return;
    }
    if (!outcome.iniMessage.empty()) Tell(outcome.iniMessage);
    // The file's band texts go into the controls unparsed. A file with both mode flags set checks
    // both buttons.
    if (const auto& band = outcome.band) {
        SetModeChecks(band->PERCENTMODE != 0, band->OFFSETMODE != 0);
        percent_->setText(QString::fromStdString(band->PERCENTVAL));
        upperOffset_->setText(QString::fromStdString(band->OFFSETUPPER));
        lowerOffset_->setText(QString::fromStdString(band->OFFSETLOWR));
    }
    ShowTables();
    // The band texts are parsed here, after the tables are shown. A refused band gives its
    // message, but the import notice below is still shown.
    if (const std::string refused = session_.TakeImportedBand(Texts()); !refused.empty()) Tell(refused);
    Tell(SampleLimitsSession::kImported, OperatorMessage::Icon::Information);
}

// Messages from Tell carry no caption.
void CAdvancedDlg::Tell(const std::string& text, OperatorMessage::Icon icon) {
    messages_.show({icon, std::nullopt, QString::fromStdString(text), false});
}

}  // namespace zx
