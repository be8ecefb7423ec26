// Record file names from the operator's pattern.

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "records/RecordFileName.h"

namespace zx {
namespace {

// One row of the table: a label used as the test name, a name pattern, the values to fill in and
// the whole file name the row expects.
struct NameCase {
    const char* name;
    const char* pattern;
    RecordNameValues values;
    const char* expected;
};

// Prints only the label, so a failing row is reported by its name and not by the bytes of its
// pattern.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// Every row shares this time, which is why the default pattern's time placeholder turns into
// "20240105-030405" in the first row.
constexpr LocalTime kTime{2024, 1, 5, 3, 4, 5};

// Keeps the argument order of RecordNameValues: counter, model, scanner code, result, then the
// shared time.
RecordNameValues Values(std::int32_t counter, std::string model, std::string code, std::string result) {
    return RecordNameValues{counter, std::move(model), std::move(code), std::move(result), kTime};
}

class RecordFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordFileNames, Build) {
    // Compares the whole returned name, so any leftover brace, separator or stray character fails
    // the row.
    EXPECT_EQ(BuildRecordFileName(GetParam().pattern, GetParam().values), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, RecordFileNames,
    ::testing::Values(
        NameCase{"DefaultPattern", "{测试计数}.{产品型号} 时间{测试时间} 结果{测试结果}",
                 Values(12, "RU-VIR888", "", "PASS"), "12.RU-VIR888 时间20240105-030405 结果PASS"},
        NameCase{"NoPlaceholders", "line 7", Values(12, "M", "C", "FAIL"), "line 7"},
        NameCase{"EveryOccurrence", "{测试计数}-{测试计数}-{扫描枪数据}{扫描枪数据}",
                 Values(-3, "", "ab", ""), "-3--3-abab"},
        NameCase{"ScannerCodeCleaned", "{扫描枪数据}", Values(0, "", "a:b/c\\d\"e;f*g?h<i>j[k]l|m\r\n", ""),
                 "abcdefghijklm"},
        NameCase{"ModelKeepsColonButNeverASlash", "{产品型号}", Values(0, "A:B/C*../D", "", ""), "A:BC*..D"},
        NameCase{"SlashInThePatternRemoved", "../{测试结果}", Values(0, "", "", "PASS"), "..PASS"},
        NameCase{"ValueHoldingItsOwnPlaceholder", "{产品型号}", Values(0, "x{产品型号}", "", ""),
                 "x{产品型号}"},
        NameCase{"UnknownBracesStay", "{测试}{产品型号", Values(0, "M", "", ""), "{测试}{产品型号"},
        // A GBK code from a COM scanner ("测试-GBK") names the file in UTF-8.
        NameCase{"GbkScannerCode", "{扫描枪数据}", Values(0, "", "\xB2\xE2\xCA\xD4-GBK", ""), "测试-GBK"}),
    [](const auto& param) { return std::string(param.param.name); });

// A long 2D code in the name: the name fits the file system's 255 bytes with ".csv", cut on a
// character boundary, and keeps the counter and the pattern's other parts.
struct LongNameCase {
    const char* name;
    const char* pattern;
    // The scanner code as raw bytes, the only value long enough to force a cut; some rows pass
    // bytes that are not UTF-8.
    std::string code;
    std::string start;  // the name begins with it
    std::string end;    // and ends with it
};

void PrintTo(const LongNameCase& c, std::ostream* os) {
    *os << c.name;
}

class LongRecordFileNames : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongRecordFileNames, FitTheFileSystemWhole) {
    const LongNameCase& c = GetParam();
    // Counter 1234, model and result stay fixed, so a row's pattern and code alone decide what
    // must be shortened.
    const std::string name = BuildRecordFileName(c.pattern, Values(1234, "RU-VIR888", c.code, "PASS"));
    // The 4 added bytes are the ".csv" the record file gets, so name plus extension must fit 255
    // bytes.
    EXPECT_LE(name.size() + 4, 255u);
    // At most 3 bytes may go unused, the room left when the cut stops before a multi-byte UTF-8
    // character instead of splitting it.
    EXPECT_GE(name.size() + 4, 255u - 3);  // no more cut than a character needs
    // rfind at position 0 checks a prefix: the counter and separator before the code survive the
    // cut.
    EXPECT_EQ(name.rfind(c.start, 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(c.end)) << name;
    // A UTF-8 round trip through QString changes bytes only when a sequence is incomplete, so
    // equality shows no character was split.
    EXPECT_TRUE(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8().toStdString() == name)
        << "half a character left";
}

// Returns `part` joined `times` times; zero or a negative count gives an empty string.
std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// In CodeBeforeCounterAndResult the end "7_1234_PASS" shows the cut falls inside the code, keeping
// the counter and result that follow it.
INSTANTIATE_TEST_SUITE_P(
    Codes, LongRecordFileNames,
    ::testing::Values(LongNameCase{"AsciiCodeAfterTheCounter", "{测试计数}_{扫描枪数据}", Repeated("A", 300), "1234_AAAA", "AAAA"},
                      LongNameCase{"CodeBeforeCounterAndResult", "{扫描枪数据}_{测试计数}_{测试结果}", Repeated("7", 300),
                                   "7777", "7_1234_PASS"},
                      LongNameCase{"ChineseCode", "{测试计数}_{扫描枪数据}", Repeated("\xB2\xE2", 200), "1234_测测", "测"},
                      LongNameCase{"CodeTwice", "{扫描枪数据}{测试计数}{扫描枪数据}", Repeated("B", 200), "BBBB", "B"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zx
