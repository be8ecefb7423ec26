#include "sim/BoundedJson.h"

#include <stdexcept>
#include <string>

namespace zx::sim {

nlohmann::json ParseBoundedJson(std::istream& in, int maxDepth) {
    using nlohmann::json;
    // The parser itself is iterative; the callback stops it at the first container that is too
    // deep, before any recursive code sees the document.
    const json::parser_callback_t refuseTooDeep = [maxDepth](int depth, json::parse_event_t event, json&) {
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) {
            throw std::runtime_error("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        return true;
    };
    try {
        return json::parse(in, refuseTooDeep);
    } catch (const json::exception& e) {
        throw std::runtime_error(e.what());
    }
}

}  // namespace zx::sim
