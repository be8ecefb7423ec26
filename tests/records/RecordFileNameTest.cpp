// Record file names from the operator's pattern.

#include <gtest/gtest.h>

#include <string>

#include "records/RecordFileName.h"

namespace zx {
namespace {

struct NameCase {
    const char* name;
    const char* pattern;
    RecordNameValues values;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr LocalTime kTime{2024, 1, 5, 3, 4, 5};

RecordNameValues Values(std::int32_t counter, std::string model, std::string code, std::string result) {
    return RecordNameValues{counter, std::move(model), std::move(code), std::move(result), kTime};
}

class RecordFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordFileNames, Build) {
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
        NameCase{"UnknownBracesStay", "{测试}{产品型号", Values(0, "M", "", ""), "{测试}{产品型号"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zx
