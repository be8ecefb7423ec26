#pragma once
// Shared by the record tests: an event sink and a tone that count, with the file helpers of
// the tests that write files.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "acquisition/StationEvents.h"
#include "params/FileTestSupport.h"
#include "records/RecordTone.h"

namespace zx::test {

class RecordingEvents : public StationEvents {
  public:
    void Emit(const nlohmann::json& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<nlohmann::json> All() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<nlohmann::json> Named(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : All())
            if (e.value("event", "") == name) found.push_back(e);
        return found;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> events_;
};

class CountingTone : public RecordTone {
  public:
    void Sound() override { ++count; }
    std::atomic<int> count{0};
};

}  // namespace zx::test
