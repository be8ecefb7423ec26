#pragma once
// The file name of a separate-file record: the operator's name pattern with its placeholders
// replaced. UTF-8 in and out, except the scanned code (8-bit, as the scanner sent it).

#include <cstddef>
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
    std::string scannerCode;  // 8-bit, as read; made UTF-8 (ScannedTextAsUtf8) and cleaned here
    std::string resultText;   // the record's verdict, "PASS" or "FAIL"
    LocalTime time;
};

// The scanner code without line breaks and without the characters a file name cannot hold
// on the stations this naming comes from: \ / " : ; * ? < > [ ] |
std::string CleanScannerCode(std::string_view code);

// "YYYYMMDD-hhmmss".
std::string FileNameTimeText(const LocalTime& time);

// The longest name, in bytes, that leaves room for ".csv" within the 255-byte name limit of the
// Linux file systems.
inline constexpr std::size_t kRecordNameMaxBytes = 255 - 4;

// Replaces every placeholder by its value (the counter even when its record section is off).
// Only the scanner code is cleaned, but no part of the name may contain "/": on this system it
// would point into a folder that does not exist (or out of the record folder) and lose the record.
// A name longer than kRecordNameMaxBytes (a long 2D code) is shortened on a character boundary:
// the scanner code first, from its end, so the counter and the rest of the pattern stay; only
// when that is not enough, the name's end. The record itself keeps the whole code.
std::string BuildRecordFileName(std::string_view pattern, const RecordNameValues& values);

}  // namespace zx
