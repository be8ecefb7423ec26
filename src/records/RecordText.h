#pragma once
// The bytes of one test record: the enabled sections in their fixed order, each a label line and
// a value line, closed by a line of 88 "-". The texts are UTF-8 and become GBK with CR LF line
// ends (RecordBytes); the scanned code is written as the scanner sent it.

#include <string>

#include "params/ScannerSettings.h"
#include "records/LocalTime.h"

namespace zx {

// The texts the record log keeps between records (refreshed only where the settings allow).
struct RecordTextValues {
    std::string scannerCode;  // 8-bit, as received; already without CR and LF
    std::string result;
    std::string summary;
    std::string rawData;  // ends with its own LF
};

// "YYYY年MM月DD日 hh时mm分ss秒".
std::string RecordTimeText(const LocalTime& time);

// The sections follow the settings' enable flags; the counter printed is settings.CounterNum.
std::string BuildRecordBytes(const ScannerSettings& settings, const RecordTextValues& texts,
                             const LocalTime& time);

}  // namespace zx
