#pragma once
// Keeps a second copy of the station from running for the same user: two copies would fight
// over the same controller, bridge and record files.
//
// The rule holds through two lock files: one in the user's runtime directory and one in the
// station's settings folder. The settings folder stays the same whatever the runtime directory
// (a start from another session, another $XDG_RUNTIME_DIR), so a copy started there is refused
// as well.

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zx {

class SingleInstanceGuard {
  public:
    enum class Result {
        Acquired,         // this is the only instance
        HeldByAnother,    // another instance is running
        LockUnavailable,  // no lock file can be created at all (e.g. no runtime directory)
    };

    static constexpr const char* kLockFileName = "zentrix2-{A3F31077923E447CB7E532595EF67D22}.lock";

    explicit SingleInstanceGuard(const QStringList& lockPaths);

    // Takes every lock. Another instance holding any of them refuses this one (and none stays
    // taken); a lock file that cannot be created is done without while another one holds. The lock of an instance that crashed is taken over.
    // Held until this object goes away.
    Result acquire();

    // The lock files in the user's runtime directory and in the station's settings folder (created
    // when missing).
    static QStringList defaultLockPaths();

  private:
    std::vector<std::unique_ptr<QLockFile>> locks_;
};

}  // namespace zx
