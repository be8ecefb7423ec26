#include "records/RecordedNumbers.h"

#include <boost/regex.hpp>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>

#include "records/RecordFileName.h"

namespace zx {

namespace {

// How much of the newest daily file is read: more than one record of the largest matrix.
constexpr std::streamoff kDailyTail = 256 * 1024;

// "[测试计数序列]" CR LF in GBK, as the record files hold it.
const std::string kCounterSection = "[\xB2\xE2\xCA\xD4\xBC\xC6\xCA\xFD\xD0\xF2\xC1\xD0]\r\n";

std::optional<std::int64_t> Number(std::string_view digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end == digits.data()) return std::nullopt;
    return value;
}

void KeepHigher(std::optional<std::int64_t>& highest, std::optional<std::int64_t> value) {
    if (value && (!highest || *value > *highest)) highest = value;
}

// The name pattern as an expression over file names: the counter's digits captured, every other
// placeholder any text (as little as may be: digits next to the counter count as its own, so a
// wrong guess is too high, which leaves a gap, never too low), the rest literal.
std::optional<boost::regex> NameExpression(std::string_view pattern) {
    const std::size_t counter = pattern.find(kCounterPlaceholder);
    if (counter == std::string_view::npos) return std::nullopt;
    std::string expression = "^";
    for (std::size_t at = 0; at < pattern.size();) {
        bool placeholder = false;
        for (const std::string_view p : {kCounterPlaceholder, kProductModelPlaceholder, kScannerCodePlaceholder,
                                         kResultPlaceholder, kTimePlaceholder}) {
            if (pattern.substr(at).starts_with(p)) {
                expression += p == kCounterPlaceholder ? "(-?[0-9]+)" : ".*?";
                at += p.size();
                placeholder = true;
                break;
            }
        }
        if (placeholder) continue;
        const char c = pattern[at++];
        if (c == '/') continue;  // never part of a name
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) expression += '\\';
        expression += c;
    }
    expression += "\\.csv$";
    try {
        return boost::regex(expression);
    } catch (const boost::regex_error&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> HighestInNames(const std::filesystem::path& testLog, std::string_view pattern) {
    const std::optional<boost::regex> expression = NameExpression(pattern);
    if (!expression) return std::nullopt;
    std::optional<std::int64_t> highest;
    std::error_code error;
    for (std::filesystem::directory_iterator it(testLog, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        boost::smatch match;
        if (boost::regex_match(name, match, *expression)) KeepHigher(highest, Number(match[1].str()));
    }
    return highest;
}

std::optional<std::int64_t> LastNumberInDailyFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    const std::streamoff start = std::max<std::streamoff>(0, size - kDailyTail);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    in.seekg(start);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    for (std::size_t at = tail.rfind(kCounterSection); at != std::string::npos;
         at = at == 0 ? std::string::npos : tail.rfind(kCounterSection, at - 1)) {
        const std::size_t digits = at + kCounterSection.size();
        const std::size_t lineEnd = tail.find('\r', digits);
        if (lineEnd == std::string::npos) continue;  // a record cut short
        if (const auto number = Number(std::string_view(tail).substr(digits, lineEnd - digits))) return number;
    }
    return std::nullopt;
}

bool IsDateFolderName(const std::string& name) {
    return name.size() == 8 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::int64_t> HighestInNewestDailyFile(const std::filesystem::path& folder) {
    std::string newest;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsDateFolderName(name) && name > newest) newest = name;
    }
    if (newest.empty()) return std::nullopt;
    return LastNumberInDailyFile(folder / newest / (newest + "log.csv"));
}

}  // namespace

std::optional<std::int64_t> HighestRecordedNumber(const std::filesystem::path& folder, std::string_view namePattern) {
    std::optional<std::int64_t> highest = HighestInNames(folder / "TestLog", namePattern);
    KeepHigher(highest, HighestInNewestDailyFile(folder));
    return highest;
}

}  // namespace zx
