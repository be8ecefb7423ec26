#pragma once
// Keeps a second copy of the station from running for the same user: two copies would fight
// over the same controller, bridge and record files.

#include <QLockFile>
#include <QString>

namespace zx {

class SingleInstanceGuard {
  public:
    enum class Result {
        Acquired,         // this is the only instance
        HeldByAnother,    // another instance is running
        LockUnavailable,  // the lock file cannot be created at all (e.g. no runtime directory)
    };

    static constexpr const char* kLockFileName = "zentrix2-{A3F31077923E447CB7E532595EF67D22}.lock";

    explicit SingleInstanceGuard(const QString& lockPath);

    // The lock of an instance that crashed is taken over. Held until this object goes away.
    Result acquire();

    // The lock file in the user's runtime directory.
    static QString defaultLockPath();

  private:
    QLockFile lock_;
};

}  // namespace zx
