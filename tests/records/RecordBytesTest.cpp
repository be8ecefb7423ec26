// UTF-8 texts to the 8-bit GBK bytes of the record files.

#include <gtest/gtest.h>

#include <string>

#include "records/RecordBytes.h"

namespace zx {
namespace {

TEST(RecordBytes, GbkWithCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"PASS\n", "PASS\r\n"},
        {"a\r\nb\n", "a\r\r\nb\r\n"},  // a CR of the text stays
        {"\n\n", "\r\n\r\n"},
        {"测试\n", "\xB2\xE2\xCA\xD4\r\n"},
        {"工号：9527",
         "\xB9\xA4\xBA\xC5\xA3\xBA"
         "9527"},
        {"A\xF0\x9F\x98\x80"
         "B",
         "AB"},  // no GBK form: left out
        {"A\xFF\xFE"
         "B",
         "AB"},  // not UTF-8: left out
    };
    for (const auto& [utf8, gbk] : cases) EXPECT_EQ(ToRecordBytes(utf8), gbk) << utf8;
}

}  // namespace
}  // namespace zx
