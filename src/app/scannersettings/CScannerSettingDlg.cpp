/*
 * Edits the barcode scanner settings: it loads them from the store, shows them in the controls,
 * and on OK validates them and writes them back. The constructor loads the settings, adds a stored
 * port name missing from the list, builds the controls and then shows the values, in that order.
 * Every connection, trigger, file and enable click ends in UpdateEnabling, so dependent fields
 * follow their switch. accept reads the controls into a copy: a refusal keeps the dialog open with
 * a warning, while success stores the settings and closes. The port is matched by its stored name
 * first, with the stored index as the fallback.
 */
#include "app/scannersettings/CScannerSettingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <boost/lexical_cast.hpp>

#include "app/scannersettings/CUserMenuEdit.h"
#include "params/GbkText.h"
#include "params/StationSettingsKeys.h"
#include "params/StationSettingsLoader.h"
#include "records/scanner/TriggerExpression.h"

namespace zx {

namespace {

using namespace scanner;

// Shown at the top of the dialog. Its "\r\n" breaks are turned into "\n" by Shown.
const char* const kExplanation =
    "说明：\t此设置界面仅用于设置扫描枪启动自动存储测试结果的功能，如无必要请勿开启此功能。\r\n"
    "\t在键盘侦测模式下由于启用了全局键盘钩子技术，若杀毒软件报错，请关闭杀毒软件。";
// These three arrays are indexed together: entry i is flag bit i, its check box text and its
// object name.
constexpr std::int32_t kFlagBits[4] = {kFlagCrLf, kFlagCr, kFlagTab, kFlagSpace};
constexpr const char* kFlagTexts[4] = {"回车换行 CRLF", "回车 CR", "制表符 TAB", "空格 SPACE"};
constexpr int kFlagIds[4] = {1089, 1090, 1091, 1092};

// The overloads turn the program's UTF-8 strings into QString.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Gives a widget a numeric object name and returns it, so it can be created, named and stored in
// one expression.
template <typename Widget>
Widget* Named(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// "\r\n" of the stored texts as the line breaks the widgets show.
QString Shown(const char* text) {
    return Text(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Check box states are stored as 1 or 0.
int Flag(bool on) {
    return on ? 1 : 0;
}

// The limit is counted in bytes of GBK text, and the message states it.
std::string TooLong(const char* what, std::size_t bytes) {
    return std::string(what) + "过长：最多" + std::to_string(bytes) + "字节（一个汉字占2字节）！";
}

}  // namespace

CScannerSettingDlg::CScannerSettingDlg(const CRegEditClass& store, std::vector<std::string> ports,
                                       OperatorMessages& messages, QWidget* parent, SerialPortNames portNames)
    : QDialog(parent),
      store_(store),
      ports_(std::move(ports)),
      messages_(messages),
      portNames_(std::move(portNames)) {
    setObjectName(QStringLiteral("146"));
    setWindowTitle(Text("扫描枪设置"));
    // The settings are loaded from the store on each construction, so the dialog never shows
    // unsaved earlier edits.
    settings_ = LoadStationSettings(store_).scanner;
    // A port chosen by its name that leads to no port of the list (a pty, an unplugged scanner's
    // by-id link) is shown too, so that OK keeps it.
    if (!settings_.COMName.empty() && StoredPortEntry() == ports_.size()) ports_.push_back(settings_.COMName);
    // The controls must exist before ShowSettings fills them.
    BuildControls();
    ShowSettings();
}

void CScannerSettingDlg::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(Shown(kExplanation), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto* connection = new QGroupBox(Text("扫描枪接入方式"), this);
    auto* connectionGrid = new QGridLayout(connection);
    keyboard_ = Named(new QCheckBox(Text("USB键盘(USB Keyboard)"), connection), 1087);
    keyboardMode_ = Named(new QComboBox(connection), 1086);
    keyboardMode_->addItems({Text("键盘侦测"), Text("程序置顶有效")});
    serial_ = Named(new QCheckBox(Text("USB虚拟串口(USB COM)"), connection), 1088);
    port_ = Named(new QComboBox(connection), 1070);
    connectionGrid->addWidget(keyboard_, 0, 0);
    connectionGrid->addWidget(keyboardMode_, 0, 1);
    connectionGrid->addWidget(serial_, 1, 0);
    connectionGrid->addWidget(port_, 1, 1);
    layout->addWidget(connection);

    auto* trigger = new QGroupBox(Text("测试触发方式"), this);
    auto* triggerGrid = new QGridLayout(trigger);
    control_ = Named(new QRadioButton(Text("控制符方式"), trigger), 1071);
    triggerGrid->addWidget(control_, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        flags_[i] = Named(new QCheckBox(Text(kFlagTexts[i]), trigger), kFlagIds[i]);
        triggerGrid->addWidget(flags_[i], 1, i);
    }
    textMatch_ = Named(new QRadioButton(Text("文本格式比对方式(支持正则表达式)"), trigger), 1072);
    expression_ = Named(new QLineEdit(trigger), 1093);
    triggerGrid->addWidget(textMatch_, 2, 0, 1, 2);
    triggerGrid->addWidget(expression_, 2, 2, 1, 2);
    layout->addWidget(trigger);

    auto* files = new QGroupBox(Text("文件记录方式"), this);
    auto* filesGrid = new QVBoxLayout(files);
    singleFile_ = Named(new QRadioButton(Text("单一文件，追加测试结果存储至文件末尾。"), files), 1073);
    namedFiles_ = Named(new QRadioButton(Text("独立文件，文件名称按格式存储。"), files), 1074);
    pattern_ = Named(new CUserMenuEdit(files), 1067);
    filesGrid->addWidget(singleFile_);
    filesGrid->addWidget(namedFiles_);
    filesGrid->addWidget(pattern_);
    layout->addWidget(files);

    auto* format = new QGroupBox(Text("文件记录格式"), this);
    auto* formatGrid = new QGridLayout(format);
    counterOn_ = Named(new QCheckBox(Text("测试计数"), format), 1066);
    counter_ = Named(new QLineEdit(format), 1094);
    modelOn_ = Named(new QCheckBox(Text("测试产品型号"), format), 1076);
    model_ = Named(new QLineEdit(format), 1095);
    scannerData_ = Named(new QCheckBox(Text("扫描枪数据"), format), 1078);
    result_ = Named(new QCheckBox(Text("测试结果"), format), 1080);
    onlyPass_ = Named(new QCheckBox(Text("只保留PASS"), format), 1081);
    onlyFail_ = Named(new QCheckBox(Text("只保留FAIL"), format), 1082);
    summary_ = Named(new QCheckBox(Text("测试简报"), format), 1096);
    rawData_ = Named(new QCheckBox(Text("测试原始采样数据"), format), 1079);
    time_ = Named(new QCheckBox(Text("测试时间（年月日-时分秒）"), format), 1083);
    infoOn_ = Named(new QCheckBox(Text("其它自定义信息（操作员，工号等）"), format), 1084);
    info_ = Named(new QPlainTextEdit(format), 1085);
    info_->setMinimumHeight(info_->fontMetrics().lineSpacing() * 6);  // the five-line note whole
    formatGrid->addWidget(counterOn_, 0, 0);
    formatGrid->addWidget(counter_, 0, 1);
    formatGrid->addWidget(modelOn_, 1, 0);
    formatGrid->addWidget(model_, 1, 1);
    formatGrid->addWidget(scannerData_, 2, 0);
    formatGrid->addWidget(result_, 2, 1);
    formatGrid->addWidget(onlyPass_, 3, 0);
    formatGrid->addWidget(onlyFail_, 3, 1);
    formatGrid->addWidget(summary_, 4, 0);
    formatGrid->addWidget(rawData_, 4, 1);
    formatGrid->addWidget(time_, 5, 0, 1, 2);
    formatGrid->addWidget(infoOn_, 6, 0, 1, 2);
    formatGrid->addWidget(info_, 7, 0, 1, 2);
    layout->addWidget(format);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The buttons get fixed names and fixed English texts, whatever the platform's language.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    // Accepted goes to the overridden accept, which can refuse and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CScannerSettingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScannerSettingDlg::reject);

    // Both connection boxes share one handler, which is told which box was clicked.
    connect(keyboard_, &QCheckBox::clicked, this, [this] { OnConnectionClicked(keyboard_); });
    connect(serial_, &QCheckBox::clicked, this, [this] { OnConnectionClicked(serial_); });
    connect(control_, &QRadioButton::clicked, this, &CScannerSettingDlg::OnTriggerClicked);
    connect(textMatch_, &QRadioButton::clicked, this, &CScannerSettingDlg::OnTriggerClicked);
    // Each of these switches only changes which fields are enabled.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(singleFile_), static_cast<QAbstractButton*>(namedFiles_),
          static_cast<QAbstractButton*>(counterOn_), static_cast<QAbstractButton*>(modelOn_),
          static_cast<QAbstractButton*>(infoOn_)})
        connect(button, &QAbstractButton::clicked, this, &CScannerSettingDlg::UpdateEnabling);
}

// Returns the index of an exact name match, otherwise the first entry that
// SerialPortNames::SamePort matches, otherwise ports_.size(). For example, with ports {"A", "B"}
// and stored "B", it returns 1. With no match or an empty name, it returns 2, meaning none.
std::size_t CScannerSettingDlg::StoredPortEntry() const {
    if (settings_.COMName.empty()) return ports_.size();
    const auto entry = std::find(ports_.begin(), ports_.end(), settings_.COMName);
    if (entry != ports_.end()) return static_cast<std::size_t>(entry - ports_.begin());
    return static_cast<std::size_t>(std::find_if(ports_.begin(), ports_.end(),
                                                 [this](const std::string& port) {
                                                     return SerialPortNames::SamePort(port, settings_.COMName);
                                                 }) -
                                    ports_.begin());
}

void CScannerSettingDlg::FillPorts() {
    // The list is rebuilt from ports_, which the constructor may have extended with the stored
    // name.
    port_->clear();
    for (const std::string& port : ports_) port_->addItem(Text(port));
    // With no ports the combo box is disabled, and currentIndex stays -1, so ReadControls stores
    // no port.
    if (ports_.empty()) {
        port_->setEnabled(false);
        return;
    }
    const std::size_t byName = StoredPortEntry();
    if (byName < ports_.size()) {
        port_->setCurrentIndex(static_cast<int>(byName));
    } else if (settings_.COMNum >= 0) {
        port_->setCurrentIndex(std::min(settings_.COMNum, static_cast<std::int32_t>(ports_.size()) - 1));
    }
    // The port can be chosen only with the serial connection checked.
    port_->setEnabled(serial_->isChecked());
}

void CScannerSettingDlg::ShowSettings() {
    const ScannerSettings& s = settings_;
    // Any connect type other than these two leaves both boxes unchecked.
    keyboard_->setChecked(s.ConnectType == kConnectKeyboard);
    serial_->setChecked(s.ConnectType == kConnectSerialPort);
    // Only kKeyboardFocus shows as entry 1. Every other mode shows as entry 0.
    keyboardMode_->setCurrentIndex(s.HIDMode == kKeyboardFocus ? 1 : 0);
    FillPorts();
    control_->setChecked(s.TriggerType == kTriggerControl);
    textMatch_->setChecked(s.TriggerType == kTriggerText);
    for (int i = 0; i < 4; ++i) flags_[i]->setChecked((s.TriggerFlag & kFlagBits[i]) != 0);
    expression_->setText(Text(s.TriggerString));
    // A recorder type other than 0 or 1 leaves both radio buttons unchecked.
    singleFile_->setChecked(s.FileRecoderType == 0);
    namedFiles_->setChecked(s.FileRecoderType == 1);
    pattern_->setText(Text(s.FilenameFormatString));
    counterOn_->setChecked(s.CounterEnable != 0);
    counter_->setText(QString::number(s.CounterNum));
    modelOn_->setChecked(s.ProductModelEnable != 0);
    model_->setText(Text(s.ProductModel));
    scannerData_->setChecked(s.ScannerResult != 0);
    result_->setChecked(s.TestResult != 0);
    onlyPass_->setChecked(s.TestResultOnlyPass != 0);
    onlyFail_->setChecked(s.TestResultOnlyFail != 0);
    summary_->setChecked(s.TestResultSummer != 0);
    rawData_->setChecked(s.TestRawdata != 0);
    time_->setChecked(s.TestTime != 0);
    infoOn_->setChecked(s.AdditionalInfoEnable != 0);
    info_->setPlainText(Shown(s.AdditionalInfo.c_str()));
    // Enabling is set after all values are shown, so it reflects the loaded switches.
    UpdateEnabling();
}

void CScannerSettingDlg::UpdateEnabling() {
    keyboardMode_->setEnabled(keyboard_->isChecked());
    // The port also needs a non-empty list.
    port_->setEnabled(serial_->isChecked() && !ports_.empty());
    for (QCheckBox* flag : flags_) flag->setEnabled(control_->isChecked());
    expression_->setEnabled(textMatch_->isChecked());
    pattern_->setEnabled(namedFiles_->isChecked());
    counter_->setEnabled(counterOn_->isChecked());
    model_->setEnabled(modelOn_->isChecked());
    info_->setEnabled(infoOn_->isChecked());
}

// The two connection check boxes exclude each other; neither checked means no scanner.
void CScannerSettingDlg::OnConnectionClicked(QCheckBox* clicked) {
    QCheckBox* other = clicked == keyboard_ ? serial_ : keyboard_;
    // Unchecking a box does not check the other one, which allows the no-scanner state.
    if (clicked->isChecked()) other->setChecked(false);
    UpdateEnabling();
}

void CScannerSettingDlg::OnTriggerClicked() {
    UpdateEnabling();
    // The information message is shown only when the keyboard mode is kKeyboardWatch and the
    // control character trigger is selected.
    if (keyboardMode_->currentIndex() == kKeyboardWatch && control_->isChecked())
        messages_.show({OperatorMessage::Icon::Information, QString(), Text(kControlWarning), false});
}

// Fills `s` in place and returns the first refusal. Fields read before the refusal are already
// changed in `s`, which accept then discards.
std::string CScannerSettingDlg::ReadControls(ScannerSettings& s) const {
    if (keyboard_->isChecked()) {
        s.ConnectType = kConnectKeyboard;
    } else if (serial_->isChecked()) {
        s.ConnectType = kConnectSerialPort;
    } else {
        s.ConnectType = kConnectNone;
    }
    // The mode is the combo box index as it stands.
    s.HIDMode = keyboardMode_->currentIndex();
    s.COMNum = port_->currentIndex();  // −1: none chosen
    // The port is stored both by index and by its stable name.
    s.COMName = s.COMNum >= 0 ? portNames_.StableName(ports_[static_cast<std::size_t>(s.COMNum)]) : std::string();
    // A trigger type is written only for the checked radio button. With neither checked, the type
    // in the copy keeps its loaded value, and the same holds for the recorder type below.
    if (control_->isChecked()) s.TriggerType = kTriggerControl;
    s.TriggerFlag = 0;
    for (int i = 0; i < 4; ++i) s.TriggerFlag |= flags_[i]->isChecked() ? kFlagBits[i] : 0;
    if (textMatch_->isChecked()) s.TriggerType = kTriggerText;
    s.TriggerString = expression_->text().toStdString();
    if (singleFile_->isChecked()) s.FileRecoderType = 0;
    if (namedFiles_->isChecked()) s.FileRecoderType = 1;
    s.FilenameFormatString = pattern_->text().toStdString();
    s.CounterEnable = Flag(counterOn_->isChecked());
    try {
        // lexical_cast refuses empty text, non-numeric text and values outside the 32-bit range.
        // The message states that range.
        s.CounterNum = boost::lexical_cast<std::int32_t>(counter_->text().toStdString());
    } catch (const boost::bad_lexical_cast&) {
        return "测试计数必须是十进制整数（-2147483648 至 2147483647）！";
    }
    s.ProductModelEnable = Flag(modelOn_->isChecked());
    s.ProductModel = model_->text().toStdString();
    s.ScannerResult = Flag(scannerData_->isChecked());
    s.TestResult = Flag(result_->isChecked());
    s.TestResultOnlyPass = Flag(onlyPass_->isChecked());
    s.TestResultOnlyFail = Flag(onlyFail_->isChecked());
    s.TestResultSummer = Flag(summary_->isChecked());
    s.TestRawdata = Flag(rawData_->isChecked());
    s.TestTime = Flag(time_->isChecked());
    s.AdditionalInfoEnable = Flag(infoOn_->isChecked());
    s.AdditionalInfo =
        info_->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();

    // The store keeps no end mark: a text may fill its buffer; additional information keeps one.
    if (!FitsGbkBuffer(s.AdditionalInfo, kAdditionalInfoBufferSize - 1))
        return TooLong("其它自定义信息", kAdditionalInfoBufferSize - 1);
    // The other texts may fill their whole buffer, so they are checked against the full size.
    if (!FitsGbkBuffer(s.TriggerString, kTriggerStringBufferSize))
        return TooLong("文本格式比对方式的正则表达式", kTriggerStringBufferSize);
    if (!FitsGbkBuffer(s.FilenameFormatString, kFilenameFormatStringBufferSize))
        return TooLong("文件名称格式", kFilenameFormatStringBufferSize);
    if (!FitsGbkBuffer(s.ProductModel, kProductModelBufferSize))
        return TooLong("测试产品型号", kProductModelBufferSize);
    // The expression must compile even when text matching is not selected, because it is stored in
    // both cases.
    const TriggerExpression expression(s.TriggerString);
    if (!expression.Valid()) return "文本格式比对方式的正则表达式无法使用！" + expression.Error();
    return {};
}

void CScannerSettingDlg::accept() {
    // The controls are read into a copy, so a refusal leaves settings_ as loaded and the dialog
    // stays open for correction.
    ScannerSettings read = settings_;
    if (const std::string refused = ReadControls(read); !refused.empty()) {
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt, Text(refused), false});
        return;
    }
    settings_ = read;
    // The settings are stored before the dialog closes. The caller finds them in the store, not in
    // the dialog's result.
    StoreScannerSettings(store_, settings_);
    QDialog::accept();
}

}  // namespace zx
