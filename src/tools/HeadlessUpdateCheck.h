#pragma once
// `zentrix2 --check-update`: the online update check without a window. Each message the window
// would show is one line of `out` (a message's own line break starts another line). Downloads go
// into the current directory.

#include <QString>
#include <iosfwd>
#include <optional>

namespace zx {

class CRegEditClass;

// `server` overrides the configured update server. Returns 0 when the program is up to date or
// the new version was downloaded, 1 on any failure.
int RunHeadlessUpdateCheck(const CRegEditClass& store, const std::optional<QString>& server,
                           std::ostream& out);

}  // namespace zx
