#include "records/RecordText.h"

#include <cstdio>

namespace zx {

namespace {

void AddSection(std::string& text, const char* label, const std::string& value) {
    text += label;
    text += '\n';
    text += value;
    text += '\n';
}

}  // namespace

std::string RecordTimeText(const LocalTime& t) {
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日 %02d时%02d分%02d秒", t.year,
                                t.month, t.day, t.hour, t.minute, t.second);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string BuildRecordText(const ScannerSettings& s, const RecordTextValues& texts, const LocalTime& time) {
    std::string text = "\n";
    if (s.CounterEnable) AddSection(text, "[测试计数序列]", std::to_string(s.CounterNum));
    if (s.ProductModelEnable) AddSection(text, "[测试产品型号]", s.ProductModel);
    if (s.ScannerResult) AddSection(text, "[扫描枪数据]", texts.scannerCode);
    if (s.TestResult) AddSection(text, "[测试结果]", texts.result);
    if (s.TestResultSummer) AddSection(text, "[测试简报]", texts.summary);
    if (s.TestRawdata) AddSection(text, "[测试原始采样数据]", texts.rawData);
    if (s.TestTime) AddSection(text, "[测试时间]", RecordTimeText(time));
    if (s.AdditionalInfoEnable) AddSection(text, "[自定义信息]", s.AdditionalInfo);
    text.append(88, '-');
    text += '\n';
    return text;
}

}  // namespace zx
