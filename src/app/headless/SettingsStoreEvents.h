#pragma once
// A settings store file that fails, as a station event: "error" with source "settings", the
// file's path, the system's reason and the operator's message. Once for a run of the same
// failure (the store sees to that); that the store works again is no event.

#include "acquisition/StationEvents.h"
#include "params/SettingsStoreListener.h"

namespace zx {

class SettingsStoreEvents final : public SettingsStoreListener {
  public:
    explicit SettingsStoreEvents(StationEvents& events) : events_(events) {}

    void StoreFailed(const SettingsStoreFailure& failure) override {
        events_.Emit(MakeEvent<"error">({{"source", "settings"},
                                         {"path", failure.path},
                                         {"reason", failure.reason},
                                         {"message", failure.Message()}}));
    }
    void StoreWorksAgain() override {}

  private:
    StationEvents& events_;
};

}  // namespace zx
