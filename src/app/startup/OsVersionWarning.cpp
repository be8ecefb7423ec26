/*
 * Turns the queried Windows version into at most one warning text. The checks run from 5.0 up to
 * 6.1 and the first match returns, so a plain version check catches only what the narrower check
 * before it let through. queryOsVersion returns a default OsVersionInfo whose queryOk is false, so
 * osVersionWarning gives no warning for it.
 */
#include "app/startup/OsVersionWarning.h"

namespace zx {

namespace {

constexpr int kWorkstation = 1;

QString warning(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

std::optional<QString> osVersionWarning(const OsVersionInfo& os) {
    if (!os.queryOk) return std::nullopt;
    const auto is = [&os](unsigned majorVersion, unsigned minorVersion) {
        return os.majorVersion == majorVersion && os.minorVersion == minorVersion;
    };
    const bool workstation = os.productType == kWorkstation;
    if (is(5, 0))
        return warning(
            "您使用的操作系统为 Windows 2000 ，系统非常古老，强烈建议使用Win7以上操作系统，"
            "否则有可能会出现不兼容以及工作不正常的情况！");
    if (is(5, 1))
        return warning(
            "您使用的操作系统为 Windows XP ，系统比较旧，强烈建议使用Win7以上操作系统，"
            "否则有可能会出现不兼容以及工作不正常的情况！");
    // 5.2 has two texts: a zero R2 metric picks plain Server 2003, and any other value falls
    // through to the R2 text below.
    if (is(5, 2) && os.serverR2Metric == 0)
        return warning(
            "您使用的操作系统为 Windows Server 2003，强烈建议使用Win7以上操作系统，"
            "否则有可能会出现不兼容以及工作不正常的情况！");
    if (is(5, 2))
        return warning(
            "您使用的操作系统为 Windows Server 2003 R2，强烈建议使用Win7以上操作系统，"
            "否则有可能会出现不兼容以及工作不正常的情况！");
    if (is(6, 0) && workstation)
        return warning(
            "您使用的操作系统为 Windows Vista，建议使用Win7以上操作系统，"
            "否则有可能会出现不兼容以及工作不正常的情况！");
    if (is(6, 0))
        return warning(
            "您使用的操作系统为 Windows Server 2008，建议使用Win7以上操作系统，"
            "否则有可能会出现不兼容以及工作不正常的情况！");
    // 6.1 warns only for server editions; productType 1 there falls through to no warning.
    if (is(6, 1) && !workstation)
        return warning(
            "您使用的操作系统为 Windows Server 2008 R2，建议使用Win7以上操作系统，"
            "否则有可能会出现不兼容以及工作不正常的情况！");
    // 6.1 workstation (Windows 7) and later, and anything before 5.0.
    return std::nullopt;
}

OsVersionInfo queryOsVersion() {
    return OsVersionInfo{};
}

}  // namespace zx
