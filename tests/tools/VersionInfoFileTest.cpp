/*
 * Checks that VersionInfoFile reads section and key values from a description file given as bytes
 * or as a path. Each case feeds raw bytes to FromBytes and asks Value for one section and key,
 * expecting an empty string whenever nothing matches. Cases cover line endings, byte order marks,
 * text encodings, case and blanks in names, quotes, comments, repeated keys and a length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/VersionInfoFile.h"

namespace zx {
namespace {

// bytes is a std::string, so embedded zero bytes survive, as in the UTF-16 case built with an
// explicit length.
struct IniCase {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    std::string expected;
};

class VersionInfoValue : public testing::TestWithParam<IniCase> {};

TEST_P(VersionInfoValue, ReadsAsTheWindowsStationDid) {
    EXPECT_EQ(VersionInfoFile::FromBytes(GetParam().bytes).Value(GetParam().section, GetParam().key),
              GetParam().expected);
}

const std::string kPlain =
    "[VERSION]\nver=1.3.0.28\n[INFO]\ninfo=修复了蜂鸣器\n[URL]\nurl=http://h/Zentrix2.exe\n";

// Names match ignoring case and surrounding blanks, values lose surrounding blanks but keep those
// inside quotes, the first of two equal keys wins, and a 600-character value comes back cut to 509
// characters.
INSTANTIATE_TEST_SUITE_P(
    Files, VersionInfoValue,
    testing::Values(IniCase{"PlainVersion", kPlain, "VERSION", "ver", "1.3.0.28"},
                    IniCase{"PlainInfo", kPlain, "INFO", "info", "修复了蜂鸣器"},
                    IniCase{"CrLfLineEnds", "[VERSION]\r\nver=1.3.0.28\r\n[URL]\r\nurl=http://h/a.exe\r\n",
                            "URL", "url", "http://h/a.exe"},
                    IniCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF[VERSION]\r\nver=1.3.0.28\r\n", "VERSION",
                            "ver", "1.3.0.28"},
                    IniCase{"Utf8ByteOrderMarkWithAByteThatIsNotUtf8",
                            "\xEF\xBB\xBF[URL]\r\nURL=http:\xE1//h/z.exe\r\n", "URL", "url",
                            "http://h/z.exe"},
                    IniCase{"GbkText", "[INFO]\r\ninfo=\xD0\xDE\xB8\xB4\r\n", "INFO", "info", "修复"},
                    IniCase{"Utf16WithByteOrderMark",
                            std::string("\xFF\xFE[\0V\0E\0R\0S\0I\0O\0N\0]\0\n\0v\0e\0r\0=\0"
                                        "1\0.\0"
                                        "2\0",
                                        36),
                            "VERSION", "ver", "1.2"},
                    IniCase{"NamesIgnoreCaseAndBlanks", "[ version ]\n  VER =  1.3.0.28  \n", "VERSION",
                            "ver", "1.3.0.28"},
                    IniCase{"QuotedValueLosesQuotes", "[INFO]\ninfo=\" a b \"\n", "INFO", "info", " a b "},
                    IniCase{"MissingKeyIsEmpty", kPlain, "VERSION", "build", ""},
                    IniCase{"KeyOfAnotherSectionIsNotTaken", "[INFO]\nver=1.3.0.28\n", "VERSION", "ver", ""},
                    IniCase{"CommentLinesAreSkipped", "[VERSION]\n;ver=9.9.9.9\nver=1.3.0.28\n", "VERSION",
                            "ver", "1.3.0.28"},
                    IniCase{"FirstOfTwoEntriesWins", "[VERSION]\nver=1.3.0.28\nver=2.0.0.0\n", "VERSION",
                            "ver", "1.3.0.28"},
                    IniCase{"LongValueKeepsItsBuffer", "[INFO]\ninfo=" + std::string(600, 'x') + "\n", "INFO",
                            "info", std::string(509, 'x')}),
    [](const testing::TestParamInfo<IniCase>& testCase) { return std::string(testCase.param.name); });

TEST(VersionInfoFileRead, MissingFileReadsEmpty) {
    // A file that cannot be read gives the same empty value as a missing key, not an error.
    EXPECT_EQ(VersionInfoFile("/nonexistent/zentrix2_version_info.ini").Value("VERSION", "ver"), "");
}

}  // namespace
}  // namespace zx
