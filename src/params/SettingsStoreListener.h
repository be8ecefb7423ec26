#pragma once
// Who hears that the settings store file itself fails (not a single missing or malformed value,
// which the store handles with its defaults). Called on the thread that used the store.

#include "params/SettingsStoreFailure.h"

namespace zx {

class SettingsStoreListener {
  public:
    virtual ~SettingsStoreListener() = default;
    // Once for a run of the same failure: a full disk fails every write, but is told once.
    virtual void StoreFailed(const SettingsStoreFailure& failure) = 0;
    // The file that failed was read and written again; nothing is failing any more.
    virtual void StoreWorksAgain() = 0;
};

}  // namespace zx
