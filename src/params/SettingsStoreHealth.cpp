/*
 * Keeps the store's current read failure and write failure under one mutex, and calls the listener
 * only on a change: a new or different failure, or the end of the last one.
 */
#include "params/SettingsStoreHealth.h"

namespace zx {

void SettingsStoreHealth::SetListener(SettingsStoreListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

void SettingsStoreHealth::Failed(const SettingsStoreFailure& failure) {
    std::lock_guard lock(mutex_);
    std::optional<SettingsStoreFailure>& current =
        failure.access == SettingsStoreFailure::Access::Read ? readFailure_ : writeFailure_;
    if (current == failure) return;
    current = failure;
    if (listener_ != nullptr) listener_->StoreFailed(failure);
}

void SettingsStoreHealth::Succeeded(SettingsStoreFailure::Access access) {
    std::lock_guard lock(mutex_);
    if (!readFailure_ && !writeFailure_) return;
    readFailure_.reset();
    if (access == SettingsStoreFailure::Access::Write) writeFailure_.reset();
    // A read that succeeds while a write failure stands tells the listener nothing yet.
    if (!writeFailure_ && listener_ != nullptr) listener_->StoreWorksAgain();
}

}  // namespace zx
