#pragma once
// Every event the station writes and the fields it may carry: the one list of them. MakeEvent
// (StationEvents.h) refuses at compile time an event or a field that is not here, and a test
// holds this list and the table of docs/headless.md equal, so the program, this list and the
// documentation cannot drift apart. A new event or field goes here and into that table.

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zx {

struct CataloguedEvent {
    std::string_view name;
    std::string_view fields;  // the field names, separated by one blank
};

inline constexpr std::array kStationEventCatalogue{
    CataloguedEvent{"connected", "firmware family variant matrixX matrixY"},
    CataloguedEvent{"verdict", "word pass fail frame"},
    CataloguedEvent{"shorts", "kind x y marked unshown"},
    CataloguedEvent{"placement", "present value settled"},
    CataloguedEvent{"output", "value"},
    CataloguedEvent{"record", "path counter verdict scanner trigger settled"},
    CataloguedEvent{"disconnected", ""},
    CataloguedEvent{"countdown", "seconds"},
    CataloguedEvent{"reinsert", ""},
    CataloguedEvent{"params", "file loaded"},
    CataloguedEvent{"error", "message code source path reason frames storedCrc computedCrc"},
    CataloguedEvent{"summary", "frames seconds fps"},
    CataloguedEvent{"step", "n title passed advice measurement code"},
    CataloguedEvent{"selftest", "passed end"},
    CataloguedEvent{"recover", "generation passed message operation code"},
    CataloguedEvent{"database", "message queued"},
};

// The entry's index, or the catalogue's size when there is none. (Indices rather than pointers:
// GCC's sanitizer builds do not take pointer comparisons as constant expressions.)
constexpr std::size_t CataloguedEventIndex(std::string_view name) {
    std::size_t index = 0;
    while (index < kStationEventCatalogue.size() && kStationEventCatalogue[index].name != name) ++index;
    return index;
}

constexpr bool IsCataloguedEvent(std::string_view name) {
    return CataloguedEventIndex(name) < kStationEventCatalogue.size();
}

// Calls `visit(field)` for each field name of `event`, in catalogue order.
template <typename Visit>
constexpr void ForEachCataloguedField(const CataloguedEvent& event, Visit visit) {
    std::string_view rest = event.fields;
    while (!rest.empty()) {
        const std::size_t end = rest.find(' ');
        visit(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

constexpr bool IsCataloguedField(std::string_view event, std::string_view field) {
    const std::size_t index = CataloguedEventIndex(event);
    bool found = false;
    if (index < kStationEventCatalogue.size()) {
        ForEachCataloguedField(kStationEventCatalogue[index],
                               [&](std::string_view name) { found = found || name == field; });
    }
    return found;
}

inline std::vector<std::string_view> CataloguedFields(const CataloguedEvent& event) {
    std::vector<std::string_view> fields;
    ForEachCataloguedField(event, [&fields](std::string_view name) { fields.push_back(name); });
    return fields;
}

}  // namespace zx
