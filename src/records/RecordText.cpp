/*
 * Builds one record's bytes: a leading CR LF, each enabled section in a fixed order, then 88
 * dashes and CR LF. AddSection converts a label and its value together through ToRecordBytes,
 * while the scanner code goes through WithCrLf instead.
 */
#include "records/RecordText.h"

#include <cstdio>

#include "records/RecordBytes.h"

namespace zx {

namespace {

void AddSection(std::string& bytes, const char* label, const std::string& utf8Value) {
    bytes += ToRecordBytes(std::string(label) + "\n" + utf8Value + "\n");
}

}  // namespace

std::string RecordTimeText(const LocalTime& t) {
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日 %02d时%02d分%02d秒", t.year,
                                t.month, t.day, t.hour, t.minute, t.second);
    // If snprintf reports an error (a negative count), the result is empty; otherwise the returned
    // count sets the string's exact byte length.
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string BuildRecordBytes(const ScannerSettings& s, const RecordTextValues& texts, const LocalTime& time) {
    std::string bytes = "\r\n";
    if (s.CounterEnable) AddSection(bytes, "[测试计数序列]", std::to_string(s.CounterNum));
    if (s.ProductModelEnable) AddSection(bytes, "[测试产品型号]", s.ProductModel);
    if (s.ScannerResult) {
        bytes += ToRecordBytes("[扫描枪数据]\n");
        // Unlike the other sections, the code is not passed to ToRecordBytes; its closing CR LF is
        // appended directly.
        bytes += WithCrLf(texts.scannerCode);
        bytes += "\r\n";
    }
    if (s.TestResult) AddSection(bytes, "[测试结果]", texts.result);
    if (s.TestResultSummer) AddSection(bytes, "[测试简报]", texts.summary);
    if (s.TestRawdata) AddSection(bytes, "[测试原始采样数据]", texts.rawData);
    if (s.TestTime) AddSection(bytes, "[测试时间]", RecordTimeText(time));
    if (s.AdditionalInfoEnable) AddSection(bytes, "[自定义信息]", s.AdditionalInfo);
    // The closing dashes and CR LF are appended raw, without conversion.
    bytes.append(88, '-');
    bytes += "\r\n";
    return bytes;
}

}  // namespace zx
