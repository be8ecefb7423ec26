/*
 * Checks, row by row, that osVersionWarning returns exactly the expected text for each described
 * Windows version, or no warning at all. Each OsCase row pairs an OsVersionInfo with the warning
 * it should produce, and the gtest parameter machinery runs the one TEST_P body once per row under
 * the row's name. The rows cover Windows 2000, XP, Server 2003 and its R2, Vista, Server 2008 and
 * its R2, versions that need no warning, the 4.10 look-alike, and failed queries. A separate test
 * passes the live queryOsVersion result through the same function and expects no warning on the
 * host it runs on.
 */
#include <gtest/gtest.h>

#include "app/startup/OsVersionWarning.h"

namespace zx {
namespace {

constexpr int kWorkstation = 1;
constexpr int kServer = 3;

// One table row: the test name, the version fed to osVersionWarning, and the exact text expected
// back.
struct OsCase {
    const char* name;
    OsVersionInfo os;
    const char* warning;  // nullptr: no warning
};

// gtest calls this to print a parameter, so a failing row is reported by its name rather than as
// raw bytes.
void PrintTo(const OsCase& c, std::ostream* os) {
    *os << c.name;
}

class OsVersionWarningTest : public testing::TestWithParam<OsCase> {};

TEST_P(OsVersionWarningTest, ShowsTheWarningOfItsRow) {
    const OsCase& c = GetParam();
    const std::optional<QString> warning = osVersionWarning(c.os);
    if (c.warning == nullptr) {
        // If a warning came back anyway, its text is streamed into the failure message to show
        // what was produced.
        EXPECT_FALSE(warning.has_value()) << qPrintable(warning.value_or(QString()));
    } else {
        // ASSERT stops the test here, so the dereference on the next line never touches an empty
        // optional.
        ASSERT_TRUE(warning.has_value());
        EXPECT_EQ(*warning, QString::fromUtf8(c.warning));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OsVersionWarningTest,
    testing::Values(
        OsCase{"2000",
               {true, 5, 0, kWorkstation, 0},
               "您使用的操作系统为 Windows 2000 "
               "，系统非常古老，强烈建议使用Win7以上操作系统，否则有可能会出现不兼容以及工作不正常的情况！"},
        OsCase{"XP",
               {true, 5, 1, kWorkstation, 0},
               "您使用的操作系统为 Windows XP "
               "，系统比较旧，强烈建议使用Win7以上操作系统，否则有可能会出现不兼容以及工作不正常的情况！"},
        OsCase{"Server2003",
               {true, 5, 2, kServer, 0},
               "您使用的操作系统为 Windows Server "
               "2003，强烈建议使用Win7以上操作系统，否则有可能会出现不兼容以及工作不正常的情况！"},
        OsCase{"Server2003R2",
               {true, 5, 2, kServer, 89},
               "您使用的操作系统为 Windows Server 2003 "
               "R2，强烈建议使用Win7以上操作系统，否则有可能会出现不兼容以及工作不正常的情况！"},
        OsCase{"Vista",
               {true, 6, 0, kWorkstation, 0},
               "您使用的操作系统为 Windows "
               "Vista，建议使用Win7以上操作系统，否则有可能会出现不兼容以及工作不正常的情况！"},
        OsCase{"Server2008",
               {true, 6, 0, kServer, 0},
               "您使用的操作系统为 Windows Server "
               "2008，建议使用Win7以上操作系统，否则有可能会出现不兼容以及工作不正常的情况！"},
        OsCase{"Server2008R2",
               {true, 6, 1, kServer, 0},
               "您使用的操作系统为 Windows Server 2008 "
               "R2，建议使用Win7以上操作系统，否则有可能会出现不兼容以及工作不正常的情况！"},
        OsCase{"Windows7", {true, 6, 1, kWorkstation, 0}, nullptr},
        OsCase{"Windows7WithR2MetricSet", {true, 6, 1, kWorkstation, 1}, nullptr},
        OsCase{"Server2012", {true, 6, 2, kServer, 0}, nullptr},
        OsCase{"Windows10", {true, 10, 0, kWorkstation, 0}, nullptr},
        OsCase{"NT4", {true, 4, 0, kWorkstation, 0}, nullptr},
        // Windows 98 is 4.10: a version number must not be mistaken for 5.0.
        OsCase{"Windows98", {true, 4, 10, kWorkstation, 0}, nullptr},
        OsCase{"QueryFailedOnXP", {false, 5, 1, kWorkstation, 0}, nullptr},
        OsCase{"QueryFailedOnServer2008R2", {false, 6, 1, kServer, 0}, nullptr}),
    [](const testing::TestParamInfo<OsCase>& row) { return std::string(row.param.name); });

TEST(OsVersionWarningOnLinux, NoWarningApplies) {
    EXPECT_FALSE(osVersionWarning(queryOsVersion()).has_value());
}

}  // namespace
}  // namespace zx
