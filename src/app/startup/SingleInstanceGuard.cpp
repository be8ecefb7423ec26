#include "app/startup/SingleInstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "params/CRegEditClass.h"

namespace zx {

SingleInstanceGuard::SingleInstanceGuard(const QStringList& lockPaths) {
    for (const QString& path : lockPaths) {
        auto lock = std::make_unique<QLockFile>(path);
        // A station runs for days: the lock must never go stale by age, only when its owner has
        // died (QLockFile checks whether the recorded process still exists).
        lock->setStaleLockTime(0);
        locks_.push_back(std::move(lock));
    }
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire() {
    bool anyHeld = false;
    for (const auto& lock : locks_) {
        if (lock->tryLock(0)) {
            anyHeld = true;
        } else if (lock->error() == QLockFile::LockFailedError) {
            for (const auto& taken : locks_) taken->unlock();  // unlocks only what this guard holds
            return Result::HeldByAnother;
        }
    }
    return anyHeld ? Result::Acquired : Result::LockUnavailable;
}

QStringList SingleInstanceGuard::defaultLockPaths() {
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString settingsDir = QFileInfo(CRegEditClass::DefaultStoreFile()).absolutePath();
    QDir().mkpath(settingsDir);  // a first start has none yet; the settings store needs it anyway
    const QString name = QString::fromLatin1(kLockFileName);
    return {QDir(runtimeDir).filePath(name), QDir(settingsDir).filePath(name)};
}

}  // namespace zx
