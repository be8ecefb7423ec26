#pragma once
// Station events as one JSON object per line on a stream, whole lines only, from any thread.

#include <mutex>
#include <ostream>

#include "acquisition/StationEvents.h"

namespace zx {

class JsonLineEvents : public StationEvents {
public:
    explicit JsonLineEvents(std::ostream& out) : out_(out) {}
    void Emit(const nlohmann::json& event) override {
        const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::lock_guard lock(mutex_);
        out_ << line << '\n' << std::flush;
    }

private:
    std::mutex mutex_;
    std::ostream& out_;
};

}  // namespace zx
