/*
 * Builds a record file name by replacing the pattern's placeholders one after another and then
 * dropping every '/'. When the result is longer than kRecordNameMaxBytes, the scanner code is
 * shortened by an equal share of the excess for each place it appears and the name is rebuilt. A
 * final cut on a UTF-8 character boundary caps whatever length is still left over.
 */
#include "records/RecordFileName.h"

#include <algorithm>
#include <cstdio>

#include "records/RecordBytes.h"

namespace zx {

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    // Continue after the inserted value, so a value holding its own placeholder ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        // If the search restarted at `at`, a value that contains its own placeholder would be
        // found again forever.
        text.replace(at, placeholder.size(), value);
    }
}

// At most `bytes` bytes of UTF-8 text, never half a character.
std::string_view CutOnCharacter(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

std::string Substitute(std::string_view pattern, const RecordNameValues& values, std::string_view code) {
    std::string name(pattern);
    ReplaceAll(name, kCounterPlaceholder, std::to_string(values.counter));
    ReplaceAll(name, kProductModelPlaceholder, values.productModel);
    ReplaceAll(name, kScannerCodePlaceholder, code);
    ReplaceAll(name, kResultPlaceholder, values.resultText);
    ReplaceAll(name, kTimePlaceholder, FileNameTimeText(values.time));
    // Removing '/' after substitution also catches slashes that come from the model, the result or
    // the pattern itself.
    std::erase(name, '/');
    return name;
}

std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // Counts only non-overlapping occurrences, since each search restarts after the match found.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

std::string CleanScannerCode(std::string_view code) {
    constexpr std::string_view removed = "\n\r\\/\":;*?<>[]|";
    std::string cleaned;
    cleaned.reserve(code.size());
    std::copy_if(code.begin(), code.end(), std::back_inserter(cleaned),
                 [&](char c) { return removed.find(c) == std::string_view::npos; });
    return cleaned;
}

std::string FileNameTimeText(const LocalTime& t) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day,
                                t.hour, t.minute, t.second);
    // A negative n, from a formatting error, yields empty text.
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string BuildRecordFileName(std::string_view pattern, const RecordNameValues& values) {
    const std::string code = CleanScannerCode(ScannedTextAsUtf8(values.scannerCode));
    std::string name = Substitute(pattern, values, code);
    if (name.size() <= kRecordNameMaxBytes) return name;
    // Example: a 300-byte name with a limit of 251 has 49 bytes too many; with the code in it
    // twice, each copy loses ceil(49/2) = 25 bytes, 50 in all, giving 250.
    if (const std::size_t uses = Occurrences(pattern, kScannerCodePlaceholder); uses > 0) {
        const std::size_t excess = name.size() - kRecordNameMaxBytes;
        const std::size_t cut = (excess + uses - 1) / uses;
        // A code no longer than the cut is dropped entirely.
        name = Substitute(pattern, values, CutOnCharacter(code, code.size() > cut ? code.size() - cut : 0));
    }
    // The name can still be too long when the rest of the pattern alone passes the limit.
    return std::string(CutOnCharacter(name, kRecordNameMaxBytes));
}

}  // namespace zx
