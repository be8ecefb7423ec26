/*
 * Checks how version text is packed into 32 bits, one byte per dot-separated part with the first
 * part highest, so packed numbers compare like versions. Parts past the end of the text stay 0xCC,
 * and text with no dot, empty text or a result of all 0xCC bytes gives no version.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/UpdateVersion.h"

namespace zx {
namespace {

struct VersionCase {
    const char* name;
    const char* text;
    std::optional<std::uint32_t> packed;
};

class PublishedVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(PublishedVersion, ParsesWithTheUnsetByteRule) {
    EXPECT_EQ(ParsePublishedVersion(GetParam().text), GetParam().packed);
}

INSTANTIATE_TEST_SUITE_P(Texts, PublishedVersion,
                         testing::Values(VersionCase{"FourParts", "1.3.0.28", 0x0103001Cu},
                                         VersionCase{"TwoPartsKeepCCInTheRest", "1.3", 0x0103CCCCu},
                                         VersionCase{"PartAbove255IsCutToLowByte", "300.0.0.0", 0x2C000000u},
                                         VersionCase{"DigitsBeforeLettersCount", "2a.1.0.0", 0x02010000u},
                                         VersionCase{"LettersOnlyCountZero", "x.3.0.1", 0x00030001u},
                                         VersionCase{"EmptyPartCountsZero", "1..0.1", 0x01000001u},
                                         VersionCase{"PartsAfterTheFourthIgnored", "1.2.3.4.5", 0x01020304u},
                                         VersionCase{"LongNumberKeepsItsLowByte", "1.3.0.65563", 0x0103001Bu},
                                         VersionCase{"NoDotIsNoVersion", "1030027", std::nullopt},
                                         VersionCase{"EmptyIsNoVersion", "", std::nullopt},
                                         VersionCase{"AllCCIsNoVersion", "204.204.204.204", std::nullopt}),
                         [](const testing::TestParamInfo<VersionCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(ProgramVersion, PacksAsItsFourBytes) {
    EXPECT_EQ(PackVersion(kProgramVersion), 0x0103001Bu);
    // 257 keeps its low byte 1, so it packs like the program's own 1.3.0.27.
    EXPECT_EQ(PackVersion({257, 3, 0, 27}), 0x0103001Bu);
}

TEST(ProgramVersion, TwoPartServerVersionIsNewerThanOwn) {
    // 1.3 reads as 1.3.204.204, which is newer than 1.3.0.27.
    EXPECT_GT(*ParsePublishedVersion("1.3"), PackVersion(kProgramVersion));
}

}  // namespace
}  // namespace zx
