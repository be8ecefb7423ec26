#pragma once
// The file name of a separate-file record: the operator's name pattern with its placeholders
// replaced. UTF-8 in and out.

#include <cstdint>
#include <string>
#include <string_view>

#include "records/LocalTime.h"

namespace zx {

// The placeholders, in the order they are replaced.
inline constexpr std::string_view kCounterPlaceholder = "{测试计数}";
inline constexpr std::string_view kProductModelPlaceholder = "{产品型号}";
inline constexpr std::string_view kScannerCodePlaceholder = "{扫描枪数据}";
inline constexpr std::string_view kResultPlaceholder = "{测试结果}";
inline constexpr std::string_view kTimePlaceholder = "{测试时间}";

struct RecordNameValues {
    std::int32_t counter = 0;
    std::string productModel;
    std::string scannerCode;  // as read; cleaned here
    std::string resultText;   // the record's verdict, "PASS" or "FAIL"
    LocalTime time;
};

// The scanner code without line breaks and without the characters a file name cannot hold
// on the stations this naming comes from: \ / " : ; * ? < > [ ] |
std::string CleanScannerCode(std::string_view code);

// "YYYYMMDD-hhmmss".
std::string FileNameTimeText(const LocalTime& time);

// Replaces every placeholder by its value (the counter even when its record section is off).
// Only the scanner code is cleaned, but no part of the name may contain "/": on this system it
// would point into a folder that does not exist (or out of the record folder) and lose the record.
std::string BuildRecordFileName(std::string_view pattern, const RecordNameValues& values);

}  // namespace zx
