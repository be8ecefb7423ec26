/*
 * Reads the station settings from the store into structs that start at their defaults, one value
 * at a time, through three helpers. LoadDword and LoadString write the default back when a value
 * cannot be read. LoadOptionalString only reads. LoadStationSettings fills the scanner settings,
 * the screen limits and the gain, in that order. StoreScannerSettings writes the scanner settings
 * back and folds every per-value result into one flag. LoadPlacementSettings reads two output
 * values by the same rule.
 */
#include "params/StationSettingsLoader.h"

#include <QDebug>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "params/StationSettingsKeys.h"

namespace zx {

namespace {

// `setting` holds its default on entry; a failed read leaves it so, and it is written back.
void LoadDword(const CRegEditClass& store, std::string_view key, std::string_view name,
               std::int32_t& setting) {
    // Any nonzero result counts as a failed read. The write-back's own result is not checked, so
    // `setting` keeps its default whether or not the write succeeds.
    if (store.ReadDword(key, name, setting) != 0) {
        store.WriteDword(key, name, setting);
    }
}

// A missing text gets its default written back. A stored text too long for its buffer is used
// as its default this time but stays in the store: it is the operator's text, not a broken value.
void LoadString(const CRegEditClass& store, std::string_view key, std::string_view name,
                std::size_t bufferSize, std::string& setting) {
    std::string buffer;
    // The buffer starts empty. ReadString is given bufferSize and reports kTextTooLong when the
    // stored text does not fit in it.
    const int result = store.ReadString(key, name, buffer, bufferSize);
    if (result == CRegEditClass::kTextTooLong) {
        qDebug().noquote() << QStringLiteral(
                                  "settings: %1 is longer than its %2-byte buffer in GBK; the default is "
                                  "used, the stored text is kept")
                                  .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
                                  .arg(bufferSize);
        // Returning here leaves `setting` at its default and writes nothing, so the operator's
        // long text survives in the store for the next run.
        return;
    }
    // For any other failure, the default is copied into buffer and written back, so the assignment
    // below yields the default either way.
    if (result != 0) {
        buffer = setting;
        store.WriteString(key, name, buffer);
    }
    setting = buffer;
}

// A value the store holds only once it has been chosen: read when present, never created.
void LoadOptionalString(const CRegEditClass& store, std::string_view key, std::string_view name,
                        std::size_t bufferSize, std::string& setting) {
    std::string buffer;
    // A failed read of any kind, too-long included, leaves `setting` as it was and writes nothing.
    if (store.ReadString(key, name, buffer, bufferSize) == 0) setting = buffer;
}

void LoadScannerSettings(const CRegEditClass& store, ScannerSettings& s) {
    LoadDword(store, kScannerConnectKey, "Type", s.ConnectType);
    LoadDword(store, kScannerConnectKey, "HIDMode", s.HIDMode);
    LoadDword(store, kScannerConnectKey, "COMNum", s.COMNum);
    // These two texts default to empty strings, so with nothing stored they stay empty and are not
    // created.
    LoadOptionalString(store, kScannerConnectKey, "COMName", kComNameBufferSize, s.COMName);
    LoadOptionalString(store, kScannerConnectKey, "KeyboardLayout", kKeyboardLayoutBufferSize,
                       s.KeyboardLayout);
    LoadDword(store, kScannerTriggerKey, "Type", s.TriggerType);
    LoadDword(store, kScannerTriggerKey, "Flag", s.TriggerFlag);
    // TriggerString, FilenameFormatString, ProductModel and AdditionalInfo are the four texts
    // created when missing, each checked against its own buffer size.
    LoadString(store, kScannerTriggerKey, "TriggerString", kTriggerStringBufferSize, s.TriggerString);
    LoadDword(store, kFileRecoderKey, "Type", s.FileRecoderType);
    LoadString(store, kFileRecoderKey, "FilenameFormatString", kFilenameFormatStringBufferSize,
               s.FilenameFormatString);
    LoadDword(store, kCounterKey, "Enable", s.CounterEnable);
    LoadDword(store, kCounterKey, "CounterNum", s.CounterNum);
    LoadDword(store, kProductModelKey, "Enable", s.ProductModelEnable);
    LoadString(store, kProductModelKey, "ProductModel", kProductModelBufferSize, s.ProductModel);
    LoadDword(store, kAttributeKey, "ScannerResult", s.ScannerResult);
    LoadDword(store, kAttributeKey, "TestResult", s.TestResult);
    LoadDword(store, kAttributeKey, "TestResultOnlyPass", s.TestResultOnlyPass);
    LoadDword(store, kAttributeKey, "TestResultOnlyFail", s.TestResultOnlyFail);
    LoadDword(store, kAttributeKey, "TestResultSummer", s.TestResultSummer);
    LoadDword(store, kAttributeKey, "TestRawdata", s.TestRawdata);
    LoadDword(store, kAttributeKey, "TestTime", s.TestTime);
    LoadDword(store, kAdditionalInfoKey, "Enable", s.AdditionalInfoEnable);
    LoadString(store, kAdditionalInfoKey, "AdditionalInfo", kAdditionalInfoBufferSize, s.AdditionalInfo);
}

void LoadScreenLimitSettings(const CRegEditClass& store, ScreenLimitSettings& s) {
    LoadDword(store, kScreenThresholdKey, "ScreenThresholdEnable", s.ScreenThresholdEnable);
    LoadDword(store, kScreenThresholdKey, "RawdataMax", s.RawdataMax);
    LoadDword(store, kScreenThresholdKey, "RawdataMaxEnable", s.RawdataMaxEnable);
    LoadDword(store, kScreenThresholdKey, "RawdataMin", s.RawdataMin);
    LoadDword(store, kScreenThresholdKey, "RawdataMinEnable", s.RawdataMinEnable);
    LoadDword(store, kScreenThresholdKey, "RawdataRange", s.RawdataRange);
    LoadDword(store, kScreenThresholdKey, "RawdataRangeEnable", s.RawdataRangeEnable);
    LoadDword(store, kScreenThresholdKey, "RawdataVariance", s.RawdataVariance);
    LoadDword(store, kScreenThresholdKey, "RawdataVarianceEnable", s.RawdataVarianceEnable);
    LoadDword(store, kScreenThresholdKey, "RawdataRangeDiscardVariance", s.RawdataRangeDiscardVariance);
    LoadDword(store, kScreenThresholdKey, "RawdataRangeDiscardVarianceEnable",
              s.RawdataRangeDiscardVarianceEnable);
    // ViewMode is the struct's first field but is read last. Reads follow the store's order, not
    // the field order.
    LoadDword(store, kScreenThresholdKey, "ViewMode", s.ViewMode);
}

}  // namespace

StationSettings LoadStationSettings(const CRegEditClass& store) {
    StationSettings settings;
    LoadScannerSettings(store, settings.scanner);
    LoadScreenLimitSettings(store, settings.screenLimits);
    // The 21 scanner values, 12 screen limits and this gain make up the 34 values the header
    // counts, with the two optional texts aside.
    LoadDword(store, kDiffModeKey, "Gain", settings.diffModeGain);
    return settings;
}

// Every value is written even after one fails. The results are added up, and any nonzero total
// returns 1, so three failures still give 1.
int StoreScannerSettings(const CRegEditClass& store, const ScannerSettings& s) {
    int failures = 0;
    // Both lambdas capture `failures` by reference, so each call below adds its store result to
    // the same count.
    const auto dword = [&](std::string_view key, std::string_view name, std::int32_t value) {
        failures += store.WriteDword(key, name, value);
    };
    const auto text = [&](std::string_view key, std::string_view name, const std::string& value) {
        failures += store.WriteString(key, name, value);
    };
    dword(kScannerConnectKey, "Type", s.ConnectType);
    dword(kScannerConnectKey, "HIDMode", s.HIDMode);
    dword(kScannerConnectKey, "COMNum", s.COMNum);
    // COMName is written whatever its value. KeyboardLayout has no write here, so a layout reaches
    // the store only from elsewhere.
    text(kScannerConnectKey, "COMName", s.COMName);
    dword(kScannerTriggerKey, "Type", s.TriggerType);
    dword(kScannerTriggerKey, "Flag", s.TriggerFlag);
    text(kScannerTriggerKey, "TriggerString", s.TriggerString);
    dword(kFileRecoderKey, "Type", s.FileRecoderType);
    text(kFileRecoderKey, "FilenameFormatString", s.FilenameFormatString);
    dword(kCounterKey, "Enable", s.CounterEnable);
    dword(kCounterKey, "CounterNum", s.CounterNum);
    dword(kProductModelKey, "Enable", s.ProductModelEnable);
    text(kProductModelKey, "ProductModel", s.ProductModel);
    dword(kAttributeKey, "ScannerResult", s.ScannerResult);
    dword(kAttributeKey, "TestResult", s.TestResult);
    dword(kAttributeKey, "TestResultOnlyPass", s.TestResultOnlyPass);
    dword(kAttributeKey, "TestResultOnlyFail", s.TestResultOnlyFail);
    dword(kAttributeKey, "TestResultSummer", s.TestResultSummer);
    dword(kAttributeKey, "TestRawdata", s.TestRawdata);
    dword(kAttributeKey, "TestTime", s.TestTime);
    dword(kAdditionalInfoKey, "Enable", s.AdditionalInfoEnable);
    text(kAdditionalInfoKey, "AdditionalInfo", s.AdditionalInfo);
    // This collapses the count, so callers learn only that something failed, not how many values.
    return failures == 0 ? 0 : 1;
}

PlacementSettings LoadPlacementSettings(const CRegEditClass& store) {
    PlacementSettings settings;
    // Starts from PlacementSettings' defaults, so on a fresh store both values are created under
    // OutPutSetting.
    LoadDword(store, kOutPutSettingKey, "Trigger", settings.Trigger);
    LoadDword(store, kOutPutSettingKey, "StableFrameCnt", settings.StableFrameCnt);
    return settings;
}

}  // namespace zx
