#pragma once
// One of the small XML archives of the old program's "_ExternPara" folder, read element by
// element in the order the old program wrote them. The element names are the old program's
// ("V1", "PLAN"); the reading does not depend on them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zx {

class LegacyElements {
  public:
    class Archive;
    explicit LegacyElements(Archive& archive, bool hasItemVersion);

    // The next element's values; `expected` values exactly, or with kAnyValues as many as it
    // announces up to `limit`. Throws when the element is missing, malformed, announces another
    // count or holds fewer values than it announces.
    static constexpr std::int64_t kAnyValues = -1;
    std::vector<std::int32_t> Integers(const char* name, std::int64_t expected,
                                       std::int64_t limit = INT32_MAX);
    std::vector<double> Decimals(const char* name, std::int64_t expected);
    std::vector<std::string> Texts(const char* name, std::int64_t expected);

    // Where the reading is, for a message.
    std::string Where() const;

  private:
    template <class Value>
    std::vector<Value> Read(const char* name, std::int64_t expected, std::int64_t limit);

    Archive& archive_;
    bool hasItemVersion_;
    std::size_t position_ = 0;
    const char* name_ = "";
};

// Why the contents of a file are refused, thrown by the reading `body`.
struct LegacyContentProblem : std::runtime_error {
    explicit LegacyContentProblem(const std::string& problem) : std::runtime_error(problem) {}
};

// Reads `file` (at most `maxBytes`) through `body`, which takes its elements in order; after
// them only the archive's closing tag may follow. Returns what is wrong with the file for the
// operator (UTF-8), empty when it was read whole.
std::string ReadLegacyArchive(const std::filesystem::path& file, std::uintmax_t maxBytes,
                              const std::function<void(LegacyElements&)>& body);

}  // namespace zx
