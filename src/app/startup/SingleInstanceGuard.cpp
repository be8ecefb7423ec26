#include "app/startup/SingleInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

namespace zx {

SingleInstanceGuard::SingleInstanceGuard(const QString& lockPath) : lock_(lockPath) {
    // A station runs for days: the lock must never go stale by age, only when its owner has died
    // (QLockFile checks whether the recorded process still exists).
    lock_.setStaleLockTime(0);
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire() {
    if (lock_.tryLock(0)) return Result::Acquired;
    return lock_.error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::LockUnavailable;
}

QString SingleInstanceGuard::defaultLockPath() {
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtimeDir).filePath(QString::fromLatin1(kLockFileName));
}

}  // namespace zx
