#pragma once
// Events of the running station as one JSON object each ({"event": NAME, ...fields}). The
// headless mode writes them to standard output one per line; the window shows the ones an
// operator must see (errors). Emitted from whatever thread the event happens on.

#include <nlohmann/json.hpp>

namespace zx {

class StationEvents {
public:
    virtual ~StationEvents() = default;
    virtual void Emit(const nlohmann::json& event) = 0;
};

// Builds an event object: MakeEvent("verdict", {{"word", "PASS"}}).
inline nlohmann::json MakeEvent(const char* name, nlohmann::json fields = nlohmann::json::object()) {
    fields["event"] = name;
    return fields;
}

}  // namespace zx
