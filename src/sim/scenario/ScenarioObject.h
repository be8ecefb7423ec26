#pragma once
// One JSON object of a scenario file, read strictly: every value must have the type and lie in
// the range its key allows, and a key no reader asks for (a misspelt one) is refused. Errors
// name the key by its path in the file ("panel.defects[2].value must be an integer from 0 to
// 65535"), so the author knows what to mend.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zx::sim {

class ScenarioObject {
  public:
    // `path` names the object in messages ("" for the whole file). Throws std::runtime_error
    // when `value` is not an object.
    ScenarioObject(const nlohmann::json& value, std::string path);

    // The readers leave `out` as it is when the key is absent, and throw std::runtime_error
    // naming the key when its value has the wrong type or lies out of range.
    void Integer(std::string_view key, std::int64_t min, std::int64_t max, int& out);
    void Integer(std::string_view key, std::int64_t min, std::int64_t max, unsigned& out);
    void Byte(std::string_view key, std::uint8_t& out);
    void Boolean(std::string_view key, bool& out);
    void Text(std::string_view key, std::string& out);
    // Only checks: the value under `key` is a text or an integer in range.
    void IntegerOrText(std::string_view key, std::int64_t min, std::int64_t max);
    // A text that must be one of `choices`: `out` becomes the index of the one given.
    void Choice(std::string_view key, const std::vector<std::string_view>& choices, int& out);
    // The object under `key`, if there is one.
    std::optional<ScenarioObject> Object(std::string_view key);
    // The objects of the array under `key` (none when the key is absent).
    std::vector<ScenarioObject> ArrayOfObjects(std::string_view key);

    // The keys of this object with their values, for objects whose keys are names of their own
    // (the station settings); each counts as asked for.
    const nlohmann::json& Entries();

    // Throws for the first key that no reader asked for.
    void RefuseUnknownKeys() const;

    // `key` as messages name it: "panel.noise".
    std::string PathOf(std::string_view key) const;

  private:
    const nlohmann::json* Find(std::string_view key);
    std::optional<std::int64_t> IntegerIn(std::string_view key, std::int64_t min, std::int64_t max,
                                          std::string_view orElse = {});

    const nlohmann::json* value_;
    std::string path_;
    std::vector<std::string> asked_;
    bool allAsked_ = false;
};

}  // namespace zx::sim
