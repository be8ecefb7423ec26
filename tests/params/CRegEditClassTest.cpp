#include "params/CRegEditClass.h"

#include "CaseNames.h"
#include "SettingsStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kKey = "Software\\Zentrx2\\ScreenThreshold";

class CRegEditClassTest : public SettingsStoreFixture {};

TEST_F(CRegEditClassTest, ValuesLandUnderTheRegistryKeyPathAndReadBack) {
    const std::string note = "重要, 请复检\r\n工号：9527";
    ASSERT_EQ(Store().WriteDword(kKey, "RawdataMax", 30000), 0);
    ASSERT_EQ(Store().WriteDword(kKey, "RawdataMin", -1), 0);
    ASSERT_EQ(Store().WriteString("Software\\Zentrx2\\ScannerSetting\\Trigger", "TriggerString", note), 0);

    const QByteArray raw = ReadRaw();
    EXPECT_TRUE(raw.startsWith("[Software]\n")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("Zentrx2\\ScreenThreshold\\RawdataMax=30000\n")) << raw.toStdString();

    std::int32_t value = 0;
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMin", value), 0);
    EXPECT_EQ(value, -1);
    std::string text;
    EXPECT_EQ(Store().ReadString("Software\\Zentrx2\\ScannerSetting\\Trigger", "TriggerString", text, 255), 0);
    EXPECT_EQ(text, note);
    EXPECT_THAT(TraceLines(), IsEmpty());
}

TEST_F(CRegEditClassTest, MissingKeyOrValueFailsWithItsTraceLineAndKeepsTheDestination) {
    std::int32_t value = 77;
    std::string text = "kept";

    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMax", value), 1);
    EXPECT_EQ(Store().ReadString(kKey, "Note", text, 255), 1);
    EXPECT_THAT(TraceLines(), ElementsAre("打开注册表失败", "打开注册表失败"));

    ClearTrace();
    ASSERT_EQ(Store().WriteDword(kKey, "RawdataMin", 1), 0);
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMax", value), 1);
    EXPECT_EQ(Store().ReadString(kKey, "Note", text, 255), 1);  // a missing string has no line
    EXPECT_THAT(TraceLines(), ElementsAre("读取注册表中KEY 失败"));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(text, "kept");
}

TEST_F(CRegEditClassTest, ParentKeyOpensOnceASubkeyHoldsAValue) {
    ASSERT_EQ(Store().WriteDword("Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute\\Counter", "Enable", 1), 0);
    std::int32_t value = 0;
    EXPECT_EQ(Store().ReadDword("Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute", "TestTime", value), 1);
    EXPECT_THAT(TraceLines(), ElementsAre("读取注册表中KEY 失败"));
}

TEST_F(CRegEditClassTest, StoreThatCannotBeCreatedFailsWrites) {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CRegEditClass store(blocker.fileName() + "/Zentrix2.ini");

    EXPECT_EQ(store.WriteDword(kKey, "RawdataMax", 1), 1);
    EXPECT_EQ(store.WriteString(kKey, "Note", "x"), 1);  // no line for a string
    EXPECT_THAT(TraceLines(), ElementsAre("创建注册表失败"));
}

// An unclosed section header makes the reader report a format error; the values it could read
// stay readable and writing still works.
TEST_F(CRegEditClassTest, FileWithAFormatErrorIsStillReadAndWritten) {
    WriteRaw("[Software\nZentrx2\\ScreenThreshold\\RawdataMax=123\n");

    EXPECT_EQ(Store().WriteDword(kKey, "RawdataMin", 5), 0);
    std::int32_t value = 0;
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMax", value), 0);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMin", value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_THAT(TraceLines(), IsEmpty());
}

struct DwordText {
    const char* stored;
    std::optional<std::int32_t> read;  // nullopt: the read fails
};

void PrintTo(const DwordText& t, std::ostream* os) {
    *os << '"' << t.stored << '"';
}

class DwordTextTest : public SettingsStoreFixture, public ::testing::WithParamInterface<DwordText> {};

TEST_P(DwordTextTest, OnlyDecimalIntegersOfThirtyTwoBitsRead) {
    WriteRaw(QByteArray("[Software]\nZentrx2\\ScreenThreshold\\RawdataMax=") + GetParam().stored + "\n");
    std::int32_t value = 4242;
    const int result = Store().ReadDword(kKey, "RawdataMax", value);
    if (GetParam().read) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(value, *GetParam().read);
        EXPECT_THAT(TraceLines(), IsEmpty());
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(value, 4242);
        EXPECT_THAT(TraceLines(), ElementsAre("读取注册表中KEY 失败"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DwordTextTest,
    ::testing::Values(DwordText{"0", 0}, DwordText{"32768", 0x8000}, DwordText{"-1", -1},
                      DwordText{"4294967295", -1},
                      DwordText{"2147483648", std::numeric_limits<std::int32_t>::min()},
                      DwordText{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      DwordText{"abc", std::nullopt}, DwordText{"4294967296", std::nullopt},
                      DwordText{"-2147483649", std::nullopt}, DwordText{"1.5", std::nullopt},
                      DwordText{"0x10", std::nullopt}, DwordText{"", std::nullopt},
                      DwordText{"1,2", std::nullopt}),
    [](const ::testing::TestParamInfo<DwordText>& row) { return NameFromText(row.param.stored); });

TEST_F(CRegEditClassTest, UnquotedCommasOfAHandEditedTextAreKept) {
    WriteRaw("[Software]\nZentrx2\\ScreenThreshold\\Note=a, b,c\n");
    std::string text;
    EXPECT_EQ(Store().ReadString(kKey, "Note", text, 255), 0);
    EXPECT_EQ(text, "a, b, c");
}

}  // namespace
}  // namespace zx::test
