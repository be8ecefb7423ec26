/*
 * Checks the download helpers that need no network. CheckDownloadArguments returns a kDownload
 * code before anything is fetched or written, and each code maps to its own fixed message.
 * LocalNameFromAddress derives the file name to save under.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/DownloadResult.h"

namespace zx {
namespace {

struct ArgumentCase {
    const char* name;
    std::string address;
    std::string localName;
    int code;
};

class DownloadArguments : public testing::TestWithParam<ArgumentCase> {};

// The scheme must be http or https in any letter case, a host is required, and a port is allowed.
// The local name must not be . or .., and must not contain a slash, backslash or NUL byte.
TEST_P(DownloadArguments, AreCheckedBeforeAnythingIsFetchedOrWritten) {
    EXPECT_EQ(CheckDownloadArguments(GetParam().address, GetParam().localName), GetParam().code);
}

// The NUL case builds its name with an explicit length of 3. A plain C string would stop at the
// NUL and leave just "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadArguments,
    testing::Values(ArgumentCase{"HttpAddress", "http://host/a.exe", "a.exe", kDownloadOk},
                    ArgumentCase{"HttpsAddressWithPort", "HTTPS://host:8443/a.exe", "a.exe", kDownloadOk},
                    ArgumentCase{"EmptyAddress", "", "a.exe", kDownloadEmptyAddress},
                    ArgumentCase{"EmptyLocalName", "http://host/dir/", "", kDownloadEmptyLocalName},
                    ArgumentCase{"FtpAddress", "ftp://host/a.exe", "a.exe", kDownloadBadAddress},
                    ArgumentCase{"FileAddress", "file:///etc/passwd", "passwd", kDownloadBadAddress},
                    ArgumentCase{"NoScheme", "host/a.exe", "a.exe", kDownloadBadAddress},
                    ArgumentCase{"NoHost", "http:///software/a.ini", "a.ini", kDownloadBadAddress},
                    ArgumentCase{"PortWithoutHost", "http://:80/a.ini", "a.ini", kDownloadBadAddress},
                    ArgumentCase{"DotName", "http://host/.", ".", kDownloadBadLocalName},
                    ArgumentCase{"DotDotName", "http://host/..", "..", kDownloadBadLocalName},
                    ArgumentCase{"BackslashName", "http://host/..\\..\\x", "..\\..\\x",
                                 kDownloadBadLocalName},
                    ArgumentCase{"SlashName", "http://host/a", "dir/a", kDownloadBadLocalName},
                    ArgumentCase{"NulName", "http://host/a", std::string("a\0b", 3), kDownloadBadLocalName}),
    [](const testing::TestParamInfo<ArgumentCase>& testCase) { return std::string(testCase.param.name); });

// Codes 0 to -7 each have their own text. Any other code, such as -100 or 1, gets the shared
// unknown-error text.
TEST(DownloadResult, EveryCodeHasItsText) {
    EXPECT_EQ(DownloadResultText(0), "下载成功！");
    EXPECT_EQ(DownloadResultText(-1), "不正确！");
    EXPECT_EQ(DownloadResultText(-2), "建立网络连接失败！");
    EXPECT_EQ(DownloadResultText(-3), "向服务器发起GET请求失败！");
    EXPECT_EQ(DownloadResultText(-4), "服务器不接受请求！");
    EXPECT_EQ(DownloadResultText(-5), "参数一不能为空！");
    EXPECT_EQ(DownloadResultText(-6), "参数二不能为空！");
    EXPECT_EQ(DownloadResultText(-7), "保存文件时创建或写入文件失败！");
    EXPECT_EQ(DownloadResultText(-100), "未知错误！");
    EXPECT_EQ(DownloadResultText(1), "未知错误！");
}

// The result is the text after the last slash. An address with no slash is returned whole, and one
// ending in a slash gives an empty name.
TEST(DownloadResult, LocalNameIsWhatFollowsTheLastSlash) {
    EXPECT_EQ(LocalNameFromAddress("http://host/dl/Zentrix2_1.3.0.28.exe"), "Zentrix2_1.3.0.28.exe");
    EXPECT_EQ(LocalNameFromAddress("Zentrix2.exe"), "Zentrix2.exe");
    EXPECT_EQ(LocalNameFromAddress("http://host/dl/"), "");
}

}  // namespace
}  // namespace zx
