/*
 * Tests how LoadStationSettings and LoadPlacementSettings fill their settings from a CRegEditClass
 * store kept in a fresh temporary INI file. A fresh store gets every default written, and a
 * complete store is read without a byte of its file changing. Bad number text is replaced by its
 * default and written back, while overlong text stays stored and the default is used. Each test
 * works through SettingsStoreFixture, which gives the store, raw file access, a QSettings reader
 * independent of the store class and the trace lines caught meanwhile. Tests that judge one load
 * run a first load, then call ClearTrace and often take a raw snapshot, so only the second load is
 * compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <string>

#include "CaseNames.h"
#include "SettingsStoreFixture.h"
#include "params/StationSettingsLoader.h"

namespace zx::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One expected value: Key turns key into the full path, and text is compared with what QSettings
// reads back for key and name.
struct StoredValue {
    const char* key;  // below Software\Zentrx2, as a registry path
    const char* name;
    QString text;
};

// What a station without stored settings must hold after one load; the 34th value, the
// AdditionalInfo note, is checked for its shape.
const std::vector<StoredValue>& FreshStationValues() {
    // Holds 33 rows; with the AdditionalInfo note checked apart, they make up the 34 names the
    // fresh-store test counts.
    static const std::vector<StoredValue> values{
        {"ScannerSetting\\Connect", "Type", "0"},
        {"ScannerSetting\\Connect", "HIDMode", "0"},
        {"ScannerSetting\\Connect", "COMNum", "0"},
        {"ScannerSetting\\Trigger", "Type", "32768"},
        {"ScannerSetting\\Trigger", "Flag", "1"},
        {"ScannerSetting\\Trigger", "TriggerString", "\\d{7}"},
        {"ScannerSetting\\FileRecoder", "Type", "1"},
        {"ScannerSetting\\FileRecoder", "FilenameFormatString",
         "{测试计数}.{产品型号} 时间{测试时间} 结果{测试结果}"},
        {"ScannerSetting\\FileRecoder\\Attribute\\Counter", "Enable", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute\\Counter", "CounterNum", "0"},
        {"ScannerSetting\\FileRecoder\\Attribute\\ProductModel", "Enable", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute\\ProductModel", "ProductModel", "RU-VIR888"},
        {"ScannerSetting\\FileRecoder\\Attribute", "ScannerResult", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute", "TestResult", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute", "TestResultOnlyPass", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute", "TestResultOnlyFail", "0"},
        {"ScannerSetting\\FileRecoder\\Attribute", "TestResultSummer", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute", "TestRawdata", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute", "TestTime", "1"},
        {"ScannerSetting\\FileRecoder\\Attribute\\AdditionalInfo", "Enable", "1"},
        {"ScreenThreshold", "ScreenThresholdEnable", "0"},
        {"ScreenThreshold", "RawdataMax", "30000"},
        {"ScreenThreshold", "RawdataMaxEnable", "1"},
        {"ScreenThreshold", "RawdataMin", "20000"},
        {"ScreenThreshold", "RawdataMinEnable", "1"},
        {"ScreenThreshold", "RawdataRange", "5000"},
        {"ScreenThreshold", "RawdataRangeEnable", "1"},
        {"ScreenThreshold", "RawdataVariance", "402"},
        {"ScreenThreshold", "RawdataVarianceEnable", "1"},
        {"ScreenThreshold", "RawdataRangeDiscardVariance", "4000"},
        {"ScreenThreshold", "RawdataRangeDiscardVarianceEnable", "1"},
        {"ScreenThreshold", "ViewMode", "3"},
        {"DiffMode", "Gain", "4"},
    };
    return values;
}

// Prefixes the registry-style path with Software\Zentrx2\; Stored later turns its backslashes into
// the slashes QSettings uses for groups.
QString Key(const char* belowZentrx2) {
    return QStringLiteral("Software\\Zentrx2\\") + QString::fromUtf8(belowZentrx2);
}

class StationSettingsLoaderTest : public SettingsStoreFixture {
  protected:
    // Every key in the file as QSettings lists it, so counting them shows whether a load wrote
    // values beyond the expected ones.
    QStringList StoredNames() const {
        QSettings settings(File(), QSettings::IniFormat);
        return settings.allKeys();
    }
};

// One load on an empty folder must create the file, write exactly the default values and return a
// StationSettings equal to a default-built one.
TEST_F(StationSettingsLoaderTest, FreshStoreGetsAllThirtyFourValuesWithTheirDefaults) {
    const StationSettings loaded = LoadStationSettings(Store());

    EXPECT_EQ(loaded, StationSettings{});
    // On failure the listed names are printed, so an extra or missing value can be seen at once.
    EXPECT_EQ(StoredNames().size(), 34) << StoredNames().join(' ').toStdString();
    for (const StoredValue& value : FreshStationValues()) {
        EXPECT_EQ(Stored(Key(value.key), value.name), value.text) << value.key << "\\" << value.name;
    }
    // The placement trigger belongs to LoadPlacementSettings, so a station load must not create
    // it.
    EXPECT_FALSE(QSettings(File(), QSettings::IniFormat).contains("Software/Zentrx2/OutPutSetting/Trigger"));

    // The sample note: a notice line, then operator, staff number, shift and line.
    const QStringList note =
        Stored(Key("ScannerSetting\\FileRecoder\\Attribute\\AdditionalInfo"), "AdditionalInfo").split("\r\n");
    // Splitting on CRLF must give five lines: a notice, then four labelled fields.
    ASSERT_EQ(note.size(), 5);
    EXPECT_FALSE(note[0].isEmpty());
    // The label is four characters, so size() > 4 requires some operator text after it.
    EXPECT_TRUE(note[1].startsWith(QStringLiteral("操作员：")) && note[1].size() > 4);
    EXPECT_EQ(note.mid(2), QStringList({"工号：9527", "班次：996", "拉线：Line 233"}));
    // The note the loader returns must be the very text it stored, joined back with CRLF.
    EXPECT_EQ(note.join("\r\n").toStdString(), loaded.scanner.AdditionalInfo);
}

// The first load writes the defaults; four of them are then changed through the store, so the
// second load must return those four over the defaults.
TEST_F(StationSettingsLoaderTest, CompleteStoreIsReadOverTheDefaultsAndLeftAlone) {
    LoadStationSettings(Store());
    ASSERT_EQ(Store().WriteDword("Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute\\Counter",
                                 "CounterNum", 41),
              0);
    ASSERT_EQ(Store().WriteString("Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute\\ProductModel",
                                  "ProductModel", "TP-七寸"),
              0);
    ASSERT_EQ(Store().WriteDword("Software\\Zentrx2\\ScreenThreshold", "ViewMode", 5), 0);
    ASSERT_EQ(Store().WriteDword("Software\\Zentrx2\\DiffMode", "Gain", 12), 0);
    // Snapshot taken after the changes, so any rewrite by the second load, even of an equal value,
    // would show as a byte difference.
    const QByteArray before = ReadRaw();
    ClearTrace();

    const StationSettings loaded = LoadStationSettings(Store());

    StationSettings expected;
    expected.scanner.CounterNum = 41;
    expected.scanner.ProductModel = "TP-七寸";
    expected.screenLimits.ViewMode = 5;
    expected.diffModeGain = 12;
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(ReadRaw(), before);
    // A store that needs no repair leaves no trace line.
    EXPECT_THAT(TraceLines(), IsEmpty());
}

// A stored number text the loader must reject, and the default text expected back in the file
// afterwards.
struct BadDword {
    const char* key;
    const char* name;
    const char* stored;
    const char* restored;
};

// Lets gtest print a failing row as its name and stored text instead of raw bytes.
void PrintTo(const BadDword& b, std::ostream* os) {
    *os << b.name << " \"" << b.stored << '"';
}

class BadDwordTest : public SettingsStoreFixture, public ::testing::WithParamInterface<BadDword> {};

TEST_P(BadDwordTest, IsReplacedByItsDefaultAndWrittenBack) {
    const BadDword& bad = GetParam();
    LoadStationSettings(Store());
    // Written through QSettings directly, so the store holds text that a dword write through the
    // store class could not produce.
    QSettings(File(), QSettings::IniFormat)
        .setValue(QString(Key(bad.key) + "\\" + bad.name).replace('\\', '/'), bad.stored);
    ClearTrace();

    const StationSettings loaded = LoadStationSettings(Store());

    // Each row's bad value is restored to its default, so the whole loaded struct equals the
    // default.
    EXPECT_EQ(loaded, StationSettings{});
    EXPECT_EQ(Stored(Key(bad.key), bad.name), bad.restored);
    // Exactly one trace line, the fixed text shown, for the one bad value.
    EXPECT_THAT(TraceLines(), ElementsAre("读取注册表中KEY 失败"));
}

// Rows: letters, 4294967296 (one more than the largest 32-bit unsigned value), a decimal fraction,
// and hex text that must be rejected although its value equals the default.
INSTANTIATE_TEST_SUITE_P(Values, BadDwordTest,
                         ::testing::Values(BadDword{"ScreenThreshold", "RawdataMax", "abc", "30000"},
                                           BadDword{"ScannerSetting\\FileRecoder\\Attribute\\Counter",
                                                    "CounterNum", "4294967296", "0"},
                                           BadDword{"DiffMode", "Gain", "1.5", "4"},
                                           BadDword{"ScannerSetting\\Trigger", "Type", "0x8000", "32768"}),
                         [](const ::testing::TestParamInfo<BadDword>& row) {
                             // The case name joins the value name and stored text with a space and
                             // passes them through NameFromText; gtest allows only letters, digits
                             // and underscores in case names.
                             return NameFromText(std::string(row.param.name) + " " + row.param.stored);
                         });

// A text setting with its buffer size in GBK bytes and a pointer to the ScannerSettings member it
// loads into, so one test body can check any of the four.
struct LongText {
    const char* key;
    const char* name;
    std::size_t bufferSize;  // GBK bytes
    std::string ScannerSettings::*setting;
};

void PrintTo(const LongText& t, std::ostream* os) {
    *os << t.name;
}

// Text of exactly `bytes` GBK bytes: Chinese characters (2 bytes in GBK, 3 in UTF-8), and an
// ASCII letter when the count is odd.
std::string TextOfGbkBytes(std::size_t bytes) {
    // Example: 255 gives 127 characters and an x, 255 bytes in GBK but 382 in UTF-8; 256 gives 128
    // characters, 384 UTF-8 bytes.
    std::string text;
    for (std::size_t i = 0; i < bytes / 2; ++i) {
        text += "测";
    }
    if (bytes % 2 != 0) text += 'x';
    return text;
}

// StoreText and StoredText write and read the parameter's value as UTF-8 through the store and
// through QSettings.
class LongTextTest : public SettingsStoreFixture, public ::testing::WithParamInterface<LongText> {
  protected:
    void StoreText(const std::string& text) const {
        ASSERT_EQ(Store().WriteString(Key(GetParam().key).toStdString(), GetParam().name, text), 0);
    }
    std::string StoredText() const { return Stored(Key(GetParam().key), GetParam().name).toStdString(); }
};

// A Chinese text that fills its buffer in GBK is half as long again in UTF-8: it must still be
// taken as it is.
TEST_P(LongTextTest, TextFillingItsBufferInGbkIsKept) {
    const LongText& param = GetParam();
    LoadStationSettings(Store());
    const std::string fitting = TextOfGbkBytes(param.bufferSize);
    // Guarantees the UTF-8 length exceeds the buffer, so a loader counting UTF-8 bytes would
    // wrongly reject this text.
    ASSERT_GT(fitting.size(), param.bufferSize);
    StoreText(fitting);

    const StationSettings loaded = LoadStationSettings(Store());

    // The member pointer picks the parameter's field out of the loaded scanner settings.
    EXPECT_EQ(loaded.scanner.*param.setting, fitting);
    EXPECT_EQ(StoredText(), fitting);
}

// One GBK byte more: the station works with the default, and the operator's text stays in the
// store, with a trace line that says so.
TEST_P(LongTextTest, LongerTextIsUsedAsTheDefaultAndStaysInTheStore) {
    const LongText& param = GetParam();
    LoadStationSettings(Store());
    // One byte more in GBK than the buffer holds, for example 1025 bytes for the note.
    const std::string tooLong = TextOfGbkBytes(param.bufferSize + 1);
    StoreText(tooLong);
    const QByteArray before = ReadRaw();
    ClearTrace();

    const StationSettings loaded = LoadStationSettings(Store());

    // The overlong text is not cut to fit; the loaded struct holds the default for that field.
    EXPECT_EQ(loaded, StationSettings{});
    EXPECT_EQ(StoredText(), tooLong);
    // The text is only reported, never rewritten, so the file stays byte for byte the same.
    EXPECT_EQ(ReadRaw(), before);
    ASSERT_EQ(TraceLines().size(), 1u);
    EXPECT_THAT(TraceLines()[0], HasSubstr(param.name));
    EXPECT_THAT(TraceLines()[0], HasSubstr("kept"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongTextTest,
    ::testing::Values(LongText{"ScannerSetting\\Trigger", "TriggerString", 255,
                               &ScannerSettings::TriggerString},
                      LongText{"ScannerSetting\\FileRecoder", "FilenameFormatString", 255,
                               &ScannerSettings::FilenameFormatString},
                      LongText{"ScannerSetting\\FileRecoder\\Attribute\\ProductModel", "ProductModel", 255,
                               &ScannerSettings::ProductModel},
                      LongText{"ScannerSetting\\FileRecoder\\Attribute\\AdditionalInfo", "AdditionalInfo",
                               1024, &ScannerSettings::AdditionalInfo}),
    [](const ::testing::TestParamInfo<LongText>& row) { return std::string(row.param.name); });

// On an empty store the placement load writes only its own two values, as the count of 2 shows.
TEST_F(StationSettingsLoaderTest, PlacementTriggerIsCreatedReadAndRepairedOnItsOwn) {
    EXPECT_EQ(LoadPlacementSettings(Store()), (PlacementSettings{28000, 3}));
    EXPECT_EQ(Stored(Key("OutPutSetting"), "Trigger"), "28000");
    EXPECT_EQ(Stored(Key("OutPutSetting"), "StableFrameCnt"), "3");
    EXPECT_EQ(StoredNames().size(), 2);

    ASSERT_EQ(Store().WriteDword("Software\\Zentrx2\\OutPutSetting", "Trigger", 26500), 0);
    // An invalid frame count next to a valid trigger: the trigger is read as stored while the
    // count alone returns to 3.
    QSettings(File(), QSettings::IniFormat)
        .setValue("Software/Zentrx2/OutPutSetting/StableFrameCnt", "three");
    EXPECT_EQ(LoadPlacementSettings(Store()), (PlacementSettings{26500, 3}));
    EXPECT_EQ(Stored(Key("OutPutSetting"), "StableFrameCnt"), "3");
}

// A plain file stands where the store's folder would have to be, so the folder cannot be created.
TEST_F(StationSettingsLoaderTest, StoreThatCannotBeCreatedLeavesTheDefaultsInMemory) {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The store is a temporary built on a path below that file; the loader must still return the
    // defaults.
    EXPECT_EQ(LoadStationSettings(CRegEditClass(blocker.fileName() + "/Zentrix2.ini")), StationSettings{});
    EXPECT_THAT(TraceLines(), Contains("创建注册表失败"));
}

// Every field is set away from its default, so a field loaded from the wrong name or left at its
// default fails the comparison.
TEST_F(StationSettingsLoaderTest, StoredScannerSettingsLoadAsTheyWereChosen) {
    ScannerSettings chosen;
    chosen.ConnectType = 1;
    chosen.HIDMode = 1;
    // A negative port number must come back as stored.
    chosen.COMNum = -1;
    chosen.COMName = "/dev/serial/by-id/usb-Scanner-if00";
    chosen.TriggerType = 0;
    chosen.TriggerFlag = 0xF;
    chosen.TriggerString = "^[A-Z]{2}\\d+$";
    chosen.FileRecoderType = 0;
    chosen.FilenameFormatString = "{扫描枪数据}";
    chosen.CounterEnable = 0;
    chosen.CounterNum = 100;
    chosen.ProductModelEnable = 0;
    chosen.ProductModel = "TP-七寸";
    chosen.ScannerResult = 0;
    chosen.TestResult = 0;
    chosen.TestResultOnlyPass = 0;
    chosen.TestResultOnlyFail = 1;
    chosen.TestResultSummer = 0;
    chosen.TestRawdata = 0;
    chosen.TestTime = 0;
    chosen.AdditionalInfoEnable = 0;
    chosen.AdditionalInfo = "操作员：Li";
    ASSERT_EQ(StoreScannerSettings(Store(), chosen), 0);
    // The layout is the one value only ever read.
    ASSERT_EQ(Store().WriteString("Software\\Zentrx2\\ScannerSetting\\Connect", "KeyboardLayout", "de"), 0);
    chosen.KeyboardLayout = "de";

    // The whole scanner struct must match, KeyboardLayout included.
    EXPECT_EQ(LoadStationSettings(Store()).scanner, chosen);
}

}  // namespace
}  // namespace zx::test
