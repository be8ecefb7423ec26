#pragma once
// Where the station settings live in the settings store (relative to the current user), and
// the sizes of the buffers their texts are read into. A stored text longer than its buffer
// fails to read: the station uses its default, and the store keeps the text.

#include <array>
#include <cstddef>
#include <string_view>

namespace zx {

inline constexpr std::string_view kScreenThresholdKey = "Software\\Zentrx2\\ScreenThreshold";
inline constexpr std::string_view kOutPutSettingKey = "Software\\Zentrx2\\OutPutSetting";
inline constexpr std::string_view kDiffModeKey = "Software\\Zentrx2\\DiffMode";
// The online update check: value "Server", the update server as HOST[:PORT].
inline constexpr std::string_view kUpdateKey = "Software\\Zentrx2\\Update";
// The help menu's tutorials: one value a tutorial, its location (a file path or an address).
inline constexpr std::string_view kHelpKey = "Software\\Zentrx2\\Help";

inline constexpr std::string_view kScannerConnectKey = "Software\\Zentrx2\\ScannerSetting\\Connect";
inline constexpr std::string_view kScannerTriggerKey = "Software\\Zentrx2\\ScannerSetting\\Trigger";
inline constexpr std::string_view kFileRecoderKey = "Software\\Zentrx2\\ScannerSetting\\FileRecoder";
inline constexpr std::string_view kAttributeKey = "Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute";
inline constexpr std::string_view kCounterKey =
    "Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute\\Counter";
inline constexpr std::string_view kProductModelKey =
    "Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute\\ProductModel";
inline constexpr std::string_view kAdditionalInfoKey =
    "Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute\\AdditionalInfo";

// Every key above: what a list of settings from elsewhere (a simulation's scenario) may name.
inline constexpr std::array<std::string_view, 10> kStationSettingsKeys{
    kScreenThresholdKey, kOutPutSettingKey, kDiffModeKey, kScannerConnectKey, kScannerTriggerKey,
    kFileRecoderKey,     kAttributeKey,     kCounterKey,  kProductModelKey,   kAdditionalInfoKey};

// Bytes of GBK text (a Chinese character takes 2); FitsGbkBuffer checks a text against them.
inline constexpr std::size_t kTriggerStringBufferSize = 255;
inline constexpr std::size_t kFilenameFormatStringBufferSize = 255;
inline constexpr std::size_t kProductModelBufferSize = 255;
inline constexpr std::size_t kAdditionalInfoBufferSize = 1024;
inline constexpr std::size_t kUpdateServerBufferSize = 255;
inline constexpr std::size_t kTutorialLocationBufferSize = 1024;
inline constexpr std::size_t kComNameBufferSize = 255;
inline constexpr std::size_t kKeyboardLayoutBufferSize = 64;

}  // namespace zx
