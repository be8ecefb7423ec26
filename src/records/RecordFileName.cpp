#include "records/RecordFileName.h"

#include <algorithm>
#include <cstdio>

namespace zx {

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    // Continue after the inserted value, so a value holding its own placeholder ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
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
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string BuildRecordFileName(std::string_view pattern, const RecordNameValues& values) {
    std::string name(pattern);
    ReplaceAll(name, kCounterPlaceholder, std::to_string(values.counter));
    ReplaceAll(name, kProductModelPlaceholder, values.productModel);
    ReplaceAll(name, kScannerCodePlaceholder, CleanScannerCode(values.scannerCode));
    ReplaceAll(name, kResultPlaceholder, values.resultText);
    ReplaceAll(name, kTimePlaceholder, FileNameTimeText(values.time));
    std::erase(name, '/');
    return name;
}

}  // namespace zx
