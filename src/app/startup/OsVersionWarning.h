#pragma once
// The warning about old Windows versions that the station shows at start-up.

#include <QString>
#include <optional>

namespace zx {

struct OsVersionInfo {
    bool queryOk = false;  // false: the version could not be read; no warning then
    unsigned majorVersion = 0;
    unsigned minorVersion = 0;
    int productType = 0;     // 1 = workstation, anything else a server edition
    int serverR2Metric = 0;  // "Server 2003 R2" system metric; only looked at for 5.2
};

// The warning text for this system, or none. At most one warning applies.
std::optional<QString> osVersionWarning(const OsVersionInfo& os);

// The version of the running system. The warnings only concern old Windows releases, so on
// Linux the query does not apply and reports queryOk = false: no warning is ever shown here.
OsVersionInfo queryOsVersion();

}  // namespace zx
