/*
 * Keeps the report's step texts and advice lines and builds the formatted lines through a 256-byte
 * snprintf helper.
 */
#include "acquisition/service/SelfTestTexts.h"

#include <cstdio>

namespace zx::service {

// Indexed by step − 1.
const std::array<StepTexts, kSelfTestSteps> kStepTexts{{
    {"1.USB测试（测试USB是否能够联通）\r\n", "1.USB测试:通过\r\n\r\n", "1.USB测试:失败\r\n\r\n"},
    {"2.IC基本数据读取测试（判断是否IC焊接正常，IC的基本参数是否正确）\r\n",
     "2.IC基本数据读取测试:通过\r\n\r\n", "2.IC基本数据读取测试:失败\r\n\r\n"},
    {"3.IC寄存器读写测试（判断IC的客户自定义寄存器读写是否正常）\r\n", "3.IC寄存器读写测试:通过\r\n\r\n",
     "3.IC寄存器读写测试:失败\r\n\r\n"},
    {"4.电源测试（测试IC电源是否正常）\r\n", "4.电源测试:通过\r\n\r\n", "4.电源测试:失败\r\n\r\n"},
    {"5.短路测试（测试IC焊接是否短路）\r\n", "5.短路测试:通过\r\n\r\n", "5.短路测试:失败\r\n\r\n"},
    {"6.rawdata读取测试（判断所有rawdata是否在范围内）\r\n", "6.rawdata读取测试:通过\r\n\r\n",
     "6.rawdata读取测试:失败\r\n\r\n"},
    {"7.信号变化读取（手指触摸，看所有的格子能否通过）\r\n", "7.信号变化读取:通过\r\n\r\n",
     "7.信号变化读取:失败\r\n\r\n"},
}};

namespace {

// Output longer than 255 characters is cut by snprintf; the arguments must match the format's
// conversions.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Shared by steps 2, 3 and 6.
const char* const kCheckU1Bonding = "->1：请检查核心板U1邦定是否正常。\r\n";
const char* const kCheckU4Soldering = "->2：请检查核心板U4贴在主板上四边焊接是否正常。\r\n";

}  // namespace

std::string RunHeader(const std::tm& local) {
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026 and 12.
    return Format("[此次样品测试时间是: %04d年%02d月%02d日 - %02d时%02d分%02d秒]\r\n\r\n",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec);
}

std::vector<std::string> AdviceLines(int step) {
    switch (step) {
        case 1:
            return {"->1：请检查USB数据线是否连接好。\r\n",
                    "->2：请检查USB座子是否焊接好(元件P1)。\r\n",
                    "->3：请检查USB数据相关TVS(靠近USB的6PIN IC),R1,R2电阻是否焊接好。\r\n",
                    "->4：请检查USB电源相关F1保险丝,R6是否正常导通。\r\n",
                    "->5：请检查D1（SS14）二极管极性是否正确。\r\n",
                    "->6：请检查底板的三路电源供电是否都是3.3V（U1,U2,U3）。\r\n",
                    "->7：请检查核心板的晶振是否起振(Y1)。\r\n",
                    "->8：请检查核心板的晶振匹配电容是否正确(C18,C19)。\r\n"};
        case 2:
        // Steps 2 and 3 give the same two lines.
        case 3:
            return {kCheckU1Bonding, kCheckU4Soldering};
        case 4:
            return {"->1：请检查底板的三路电源供电是否都是3.3V（U1,U2,U3）。\r\n",
                    "->2：请检查核心板U1邦定是否正常。\r\n",
                    "->3：请检查核心板U4贴在主板上四边焊接是否正常。\r\n",
                    "->4：请检查U1,U2,U3相关旁路电容是否有短路情况。\r\n"};
        case 5:
            // Numbered from ->2 because ShortAdviceLine supplies the ->1 line.
            return {"->2：请检查核心板U1邦定是否正常。\r\n",
                    "->3：请检查核心板U4贴在主板上四边焊接是否正常。\r\n"};
        case 6:
            return {kCheckU1Bonding, kCheckU4Soldering, "->3：请重新插拔一次USB再试。\r\n"};
        default:
            // Step 7 and any other number give no advice.
            return {};
    }
}

std::string ShortAdviceLine(const PinFaultResult& fault) {
    std::string position;
    // Stored values are line + 1, so xLine 5 prints X=4. Both axes print back to back, as in
    // "X=4Y=9".
    if (fault.xLine != 0) position += Format("X=%d", fault.xLine - 1);
    if (fault.yLine != 0) position += Format("Y=%d", fault.yLine - 1);
    switch (fault.kind) {
        // Kind 2 names a short to ground, kind 3 a short between signals.
        case 2:
            return Format("->1：请检查 %s 提示的短路点，请顺着H1或者H2查找【对地短路】", position.c_str()) +
                   "\r\n";
        case 3:
            return Format("->1：请检查 %s 提示的短路点，请顺着H1或者H2查找【信号间短路】", position.c_str()) +
                   "\r\n";
        default:
            // Any other kind gives only a line break.
            return "\r\n";
    }
}

std::string RawdataLine(int max, int min, int average, int lower, int upper) {
    return Format("最大值=%d,最小值=%d,平均值=%d，允许范围%d~%d \r\n", max, min, average, lower, upper);
}

std::string ControllerErrorLine(int code) {
    return Format("控制器读写失败，错误代码：%d\r\n", code);
}

}  // namespace zx::service
