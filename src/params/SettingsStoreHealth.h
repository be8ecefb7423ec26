#pragma once
// Whether the settings store file can be read and written, as the last accesses found it, and
// the listener that hears of changes. Shared by the copies of one store; safe from any thread.
//
// A read failure ends with the next successful read or write, a write failure with the next
// successful write; a failure equal to one that has not ended is not told again.

#include <mutex>
#include <optional>

#include "params/SettingsStoreFailure.h"
#include "params/SettingsStoreListener.h"

namespace zx {

class SettingsStoreHealth {
  public:
    // Null: failures only reach the trace lines of the store.
    void SetListener(SettingsStoreListener* listener);

    void Failed(const SettingsStoreFailure& failure);
    void Succeeded(SettingsStoreFailure::Access access);

  private:
    std::mutex mutex_;
    SettingsStoreListener* listener_ = nullptr;
    std::optional<SettingsStoreFailure> readFailure_;
    std::optional<SettingsStoreFailure> writeFailure_;
};

}  // namespace zx
