// Lengths of settings texts in GBK, the unit of their buffers.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "params/GbkText.h"

namespace zx {
namespace {

// One row of the table: a text as UTF-8 and the number of bytes it takes once converted to GBK.
// The name only labels the case.
struct GbkCase {
    const char* name;
    std::string utf8;
    std::size_t gbkBytes;
};

// gtest finds this printer for a failing parameter, so a failure reports the row's name rather
// than the bytes of the struct.
void PrintTo(const GbkCase& c, std::ostream* os) {
    *os << c.name;
}

class GbkLengthTest : public ::testing::TestWithParam<GbkCase> {};

// Both the counted length and the size of the converted text are checked against the same number,
// so the two functions cannot disagree.
TEST_P(GbkLengthTest, CountsTheBytesOfTheGbkText) {
    EXPECT_EQ(GbkLength(GetParam().utf8), GetParam().gbkBytes);
    EXPECT_EQ(ToGbk(GetParam().utf8).size(), GetParam().gbkBytes);
}

// Each Chinese character takes two GBK bytes, so four give 8. A character with no GBK form, and
// bytes that are not UTF-8, count nothing, which leaves 2 for the A and B around them.
INSTANTIATE_TEST_SUITE_P(
    Texts, GbkLengthTest,
    ::testing::Values(GbkCase{"Empty", "", 0}, GbkCase{"Ascii", "RU-VIR888", 9},
                      GbkCase{"Chinese", "测试结果", 8},            // 12 bytes of UTF-8
                      GbkCase{"FullWidthColon", "工号：9527", 10},  // "：" is a GBK character too
                      GbkCase{"LineBreaks", "a\r\nb", 4},
                      GbkCase{"NoGbkForm",
                              "A\xF0\x9F\x98\x80"
                              "B",
                              2},  // an emoji is left out
                      GbkCase{"NotUtf8",
                              "A\xFF\xFE"
                              "B",
                              2}),
    [](const ::testing::TestParamInfo<GbkCase>& row) { return std::string(row.param.name); });

TEST(FitsGbkBuffer, AChineseTextMayFillItsBufferExactly) {
    const std::string hundredChinese = [] {
        std::string text;
        for (int i = 0; i < 100; ++i) text += "型";
        return text;
    }();
    // One hundred two-byte characters make exactly 200 GBK bytes. A 200-byte buffer holds them
    // with nothing to spare, and 199 bytes does not.
    EXPECT_TRUE(FitsGbkBuffer(hundredChinese, 200));  // 300 bytes of UTF-8
    EXPECT_FALSE(FitsGbkBuffer(hundredChinese, 199));
    EXPECT_TRUE(FitsGbkBuffer("", 0));
}

}  // namespace
}  // namespace zx
