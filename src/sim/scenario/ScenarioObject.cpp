/*
 * Wraps one JSON object of a scenario and reads its keys strictly, one typed reader per key. Every
 * reader goes through Find, which records the key in asked_ whether or not it is present, so
 * RefuseUnknownKeys must run after all readers: any key never asked for then makes it throw.
 * Object and ArrayOfObjects return new ScenarioObjects with a longer path, and each of those needs
 * its own RefuseUnknownKeys call. Only a pointer to the JSON is kept, so the JSON must outlive the
 * object.
 */
#include "sim/scenario/ScenarioObject.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace zx::sim {

namespace {

// Returns the error rather than throwing it, so callers write "throw Refused(...)"; the message is
// the path, a space, then what is wrong.
std::runtime_error Refused(const std::string& path, const std::string& what) {
    return std::runtime_error(path + " " + what);
}

}  // namespace

ScenarioObject::ScenarioObject(const nlohmann::json& value, std::string path)
    : value_(&value), path_(std::move(path)) {
    // Uses path_, not path, because path has already been moved into path_; an empty path (the
    // whole file) is named "a scenario".
    if (!value.is_object()) throw Refused(path_.empty() ? "a scenario" : path_, "must be an object");
}

std::string ScenarioObject::PathOf(std::string_view key) const {
    // Top-level keys get no leading dot: path_ "panel" with key "noise" gives "panel.noise", while
    // path_ "" gives just "noise".
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

const nlohmann::json* ScenarioObject::Find(std::string_view key) {
    // Recorded before the lookup, so asking for an absent key still marks it as asked; asking
    // twice only adds a duplicate entry, which RefuseUnknownKeys does not mind.
    asked_.emplace_back(key);
    const auto found = value_->find(key);
    return found == value_->end() ? nullptr : &*found;
}

std::optional<std::int64_t> ScenarioObject::IntegerIn(std::string_view key, std::int64_t min,
                                                      std::int64_t max, std::string_view orElse) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    const auto refused = [&] {
        return Refused(PathOf(key), "must be an integer from " + std::to_string(min) + " to " +
                                        std::to_string(max) + std::string(orElse));
    };
    // Compared in the type the number was read as, so that nothing wraps on the way.
    if (value->is_number_unsigned()) {
        const std::uint64_t number = value->get<std::uint64_t>();
        // A negative max can never hold an unsigned value, and min is only compared when positive
        // because a negative min is met by any unsigned value; for example 300 against 0..255
        // fails at number > 255.
        if (max < 0 || number > static_cast<std::uint64_t>(max) ||
            (min > 0 && number < static_cast<std::uint64_t>(min))) {
            throw refused();
        }
        // The cast keeps the value, since number is at most max, which fits in int64.
        return static_cast<std::int64_t>(number);
    }
    // Floats, texts and every other type end here, so a JSON 3.0 is refused even though it is
    // whole.
    if (!value->is_number_integer()) throw refused();
    const std::int64_t number = value->get<std::int64_t>();
    if (number < min || number > max) throw refused();
    return number;
}

void ScenarioObject::Integer(std::string_view key, std::int64_t min, std::int64_t max, int& out) {
    // Narrowed without a check, so the caller's min and max must lie within int's range.
    if (const auto number = IntegerIn(key, min, max)) out = static_cast<int>(*number);
}

void ScenarioObject::Integer(std::string_view key, std::int64_t min, std::int64_t max, unsigned& out) {
    if (const auto number = IntegerIn(key, min, max)) out = static_cast<unsigned>(*number);
}

void ScenarioObject::IntegerOrText(std::string_view key, std::int64_t min, std::int64_t max) {
    const nlohmann::json* value = Find(key);
    // A text passes unchecked; IntegerIn runs only for its range check and error (its message
    // gains " or a text"), and its result is dropped.
    if (value != nullptr && !value->is_string()) IntegerIn(key, min, max, " or a text");
}

void ScenarioObject::Byte(std::string_view key, std::uint8_t& out) {
    if (const auto number = IntegerIn(key, 0, 255)) out = static_cast<std::uint8_t>(*number);
}

void ScenarioObject::Boolean(std::string_view key, bool& out) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return;
    if (!value->is_boolean()) throw Refused(PathOf(key), "must be true or false");
    out = value->get<bool>();
}

void ScenarioObject::Text(std::string_view key, std::string& out) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return;
    if (!value->is_string()) throw Refused(PathOf(key), "must be a text");
    out = value->get<std::string>();
}

void ScenarioObject::Choice(std::string_view key, const std::vector<std::string_view>& choices, int& out) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return;
    if (value->is_string()) {
        // Exact, case-sensitive match: with choices {"a", "b"} the text "b" sets out to 1.
        const auto found = std::find(choices.begin(), choices.end(), value->get_ref<const std::string&>());
        if (found != choices.end()) {
            out = static_cast<int>(found - choices.begin());
            return;
        }
    }
    // Reached both for a non-text value and for an unlisted text; the message lists the choices
    // quoted and comma-separated, e.g. "a", "b".
    std::string list;
    for (std::string_view choice : choices)
        list += (list.empty() ? "\"" : ", \"") + std::string(choice) + "\"";
    throw Refused(PathOf(key), "must be one of " + list);
}

std::optional<ScenarioObject> ScenarioObject::Object(std::string_view key) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    // The constructor throws when the value is not an object, so a present key with a wrong type
    // is refused under its own path.
    return ScenarioObject(*value, PathOf(key));
}

std::vector<ScenarioObject> ScenarioObject::ArrayOfObjects(std::string_view key) {
    std::vector<ScenarioObject> objects;
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return objects;
    if (!value->is_array()) throw Refused(PathOf(key), "must be an array of objects");
    for (std::size_t i = 0; i < value->size(); ++i) {
        // Each element goes through the constructor, which throws for the first non-object and
        // names it as key[i].
        objects.emplace_back((*value)[i], PathOf(key) + "[" + std::to_string(i) + "]");
    }
    return objects;
}

const nlohmann::json& ScenarioObject::Entries() {
    // Marks every key as asked, so RefuseUnknownKeys then accepts any key of this object.
    allAsked_ = true;
    return *value_;
}

void ScenarioObject::RefuseUnknownKeys() const {
    if (allAsked_) return;
    for (const auto& [key, value] : value_->items()) {
        if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) {
            // Only the first unknown key, in the JSON object's own iteration order, is reported.
            throw Refused(PathOf(key), "is not a scenario key");
        }
    }
}

}  // namespace zx::sim
