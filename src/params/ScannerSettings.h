#pragma once
// Barcode scanner input and test-record settings. Field names follow the value names in the
// settings store (prefixed with their key where several keys share a name). Texts are UTF-8;
// their limits (StationSettingsKeys.h) count GBK bytes, the text the record files receive.

#include <cstdint>
#include <string>

namespace zx {

// Values of the scanner settings.
namespace scanner {
inline constexpr std::int32_t kConnectKeyboard = 0;
inline constexpr std::int32_t kConnectSerialPort = 1;
inline constexpr std::int32_t kConnectNone = 255;
inline constexpr std::int32_t kKeyboardWatch = 0;  // HIDMode: every keyboard, system-wide
inline constexpr std::int32_t kKeyboardFocus = 1;  // HIDMode: the main window's keys only
inline constexpr std::int32_t kTriggerControl = 0;
inline constexpr std::int32_t kTriggerText = 0x8000;
inline constexpr std::int32_t kFlagCrLf = 0x1;
inline constexpr std::int32_t kFlagCr = 0x2;
inline constexpr std::int32_t kFlagTab = 0x4;
inline constexpr std::int32_t kFlagSpace = 0x8;
}  // namespace scanner

struct ScannerSettings {
    // Connect
    std::int32_t ConnectType = 0;  // 0 USB keyboard, 1 USB virtual COM port, 255 none
    std::int32_t HIDMode = 0;      // 0 system-wide keyboard watch, 1 main window focus only
    std::int32_t COMNum = 0;       // index in the list of available ports; negative: none chosen
    // The chosen port's name (/dev/ttyACM0, a /dev/serial/by-id link): Linux renumbers serial
    // devices on replug, so the name is preferred over COMNum when it is set.
    std::string COMName;
    // The XKB layout keyboard scanners type in (Connect\KeyboardLayout); empty: "us".
    std::string KeyboardLayout;
    // Trigger
    std::int32_t TriggerType = 0x8000;  // 0 control characters, 0x8000 text match
    std::int32_t TriggerFlag = 1;       // 0x1 CRLF, 0x2 CR, 0x4 TAB, 0x8 SPACE
    std::string TriggerString = "\\d{7}";
    // FileRecoder
    std::int32_t FileRecoderType = 1;  // 0 one file per day, 1 separate files named by pattern
    std::string FilenameFormatString = "{测试计数}.{产品型号} 时间{测试时间} 结果{测试结果}";
    // FileRecoder\Attribute\Counter
    std::int32_t CounterEnable = 1;
    std::int32_t CounterNum = 0;
    // FileRecoder\Attribute\ProductModel
    std::int32_t ProductModelEnable = 1;
    std::string ProductModel = "RU-VIR888";
    // FileRecoder\Attribute
    std::int32_t ScannerResult = 1;
    std::int32_t TestResult = 1;
    std::int32_t TestResultOnlyPass = 1;
    std::int32_t TestResultOnlyFail = 0;
    std::int32_t TestResultSummer = 1;
    std::int32_t TestRawdata = 1;
    std::int32_t TestTime = 1;
    // FileRecoder\Attribute\AdditionalInfo: a sample note the operator replaces with the line's own
    std::int32_t AdditionalInfoEnable = 1;
    std::string AdditionalInfo =
        "重要提示：本产品为星河光电客户专用产品，出货前须经品质部二次检验！\r\n"
        "操作员：张小明\r\n"
        "工号：9527\r\n"
        "班次：996\r\n"
        "拉线：Line 233";

    friend bool operator==(const ScannerSettings&, const ScannerSettings&) = default;
};

}  // namespace zx
