#pragma once
// The scanner settings dialog "扫描枪设置" (template 146, command 32815): how the scanner is
// connected, what triggers a record, how record files are named and what a record holds.
// Controls carry their control IDs as object names.
//
// It opens with the settings as stored (LoadStationSettings) and stores them on OK, in the
// store's order; Cancel stores nothing. The window applies the stored settings to the running
// station; until then nothing the dialog shows reaches the station. OK refuses, with a message
// and without storing anything: a counter that is not a decimal 32-bit integer, an additional
// information over 1023 GBK bytes, a trigger expression that does not compile, and a trigger
// expression, name pattern or product model over 255 GBK bytes (the store could not read it back).

#include <QDialog>
#include <string>
#include <vector>

#include "app/OperatorMessages.h"
#include "device/scanner/SerialPortNames.h"
#include "params/CRegEditClass.h"
#include "params/ScannerSettings.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace zx {

class CUserMenuEdit;

class CScannerSettingDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kControlWarning =
        "警告:在键盘侦测模式下并启用控制符方式，会导致即使软件最小化，操作键盘会触发测试记录动作。\r\n"
        "如无必要，建议设置为字符串匹配触发，或者程序置顶模式！";

    // `ports`: the serial port names, in list order. The chosen port is stored under its stable
    // name (`portNames`), and a stored name shows the list entry it leads to.
    CScannerSettingDlg(const CRegEditClass& store, std::vector<std::string> ports, OperatorMessages& messages,
                       QWidget* parent = nullptr, SerialPortNames portNames = SerialPortNames());

    // The settings as stored by OK.
    const ScannerSettings& Settings() const { return settings_; }

    void accept() override;

  private:
    void BuildControls();
    void ShowSettings();
    void FillPorts();
    // The list entry the stored port name leads to; the list's size when none does.
    std::size_t StoredPortEntry() const;
    void OnConnectionClicked(QCheckBox* clicked);
    void OnTriggerClicked();
    void UpdateEnabling();
    // The controls' values, or the message that refuses them.
    std::string ReadControls(ScannerSettings& out) const;

    const CRegEditClass& store_;
    std::vector<std::string> ports_;
    OperatorMessages& messages_;
    SerialPortNames portNames_;
    ScannerSettings settings_;

    QCheckBox* keyboard_ = nullptr;       // 1087
    QComboBox* keyboardMode_ = nullptr;   // 1086
    QCheckBox* serial_ = nullptr;         // 1088
    QComboBox* port_ = nullptr;           // 1070
    QRadioButton* control_ = nullptr;     // 1071
    QCheckBox* flags_[4] = {};            // 1089–1092
    QRadioButton* textMatch_ = nullptr;   // 1072
    QLineEdit* expression_ = nullptr;     // 1093
    QRadioButton* singleFile_ = nullptr;  // 1073
    QRadioButton* namedFiles_ = nullptr;  // 1074
    CUserMenuEdit* pattern_ = nullptr;    // 1067
    QCheckBox* counterOn_ = nullptr;      // 1066
    QLineEdit* counter_ = nullptr;        // 1094
    QCheckBox* modelOn_ = nullptr;        // 1076
    QLineEdit* model_ = nullptr;          // 1095
    QCheckBox* scannerData_ = nullptr;    // 1078
    QCheckBox* result_ = nullptr;         // 1080
    QCheckBox* onlyPass_ = nullptr;       // 1081
    QCheckBox* onlyFail_ = nullptr;       // 1082
    QCheckBox* summary_ = nullptr;        // 1096
    QCheckBox* rawData_ = nullptr;        // 1079
    QCheckBox* time_ = nullptr;           // 1083
    QCheckBox* infoOn_ = nullptr;         // 1084
    QPlainTextEdit* info_ = nullptr;      // 1085
};

}  // namespace zx
