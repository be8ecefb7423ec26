#pragma once
// Events of the running station as one JSON object each ({"event": NAME, ...fields}). The
// headless mode writes them to standard output one per line; the window shows the ones an
// operator must see (errors). Emitted from whatever thread the event happens on.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "acquisition/StationEventCatalogue.h"

namespace zx {

class StationEvents {
  public:
    virtual ~StationEvents() = default;
    virtual void Emit(const nlohmann::json& event) = 0;
};

// An event's name as a template argument: MakeEvent<"verdict">.
template <std::size_t N>
struct EventName {
    consteval EventName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
    char text[N];
};

// A field name of the event `Event`, checked against the catalogue when the program is compiled.
template <EventName Event>
class EventFieldName {
  public:
    consteval EventFieldName(const char* name) : name_(name) {
        if (!IsCataloguedField(Event.View(), name))
            throw "this field of the event is not in the event catalogue";
    }
    const char* Name() const { return name_; }

  private:
    const char* name_;
};

template <EventName Event>
struct EventField {
    EventFieldName<Event> name;
    nlohmann::json value;
};

// Builds an event object: MakeEvent<"verdict">({{"word", "PASS"}, {"frame", 1}}). The event
// and its fields must be in the event catalogue (StationEventCatalogue.h).
template <EventName Event>
nlohmann::json MakeEvent(std::initializer_list<EventField<Event>> fields = {}) {
    static_assert(IsCataloguedEvent(Event.View()), "this event is not in the event catalogue");
    nlohmann::json event = nlohmann::json::object();
    for (const EventField<Event>& field : fields) event[field.name.Name()] = field.value;
    event["event"] = std::string(Event.View());
    return event;
}

}  // namespace zx
