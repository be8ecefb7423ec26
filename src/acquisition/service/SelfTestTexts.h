#pragma once
// What the tester self-test writes into its report, as the technician reads it: the run header,
// each step's title and outcome texts, the repair advice and the closing lines.

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "device/controller/PinFaultResult.h"

namespace zx::service {

inline constexpr int kSelfTestSteps = 7;

struct StepTexts {
    const char* title;
    const char* passed;
    const char* failed;
};

// Steps 1–7 at indices 0–6.
extern const std::array<StepTexts, kSelfTestSteps> kStepTexts;

inline constexpr const char* kAdviceHeader = "维修建议按检查优先顺序排列如下：\r\n";
inline constexpr const char* kBoardGood = "\r\n\r\n此块板子是好的，可以出货！\r\n\r\n";
inline constexpr const char* kForcedStop = "\r\n\r\n强制取消测试！\r\n\r\n";

// "[此次样品测试时间是: 2026年12月13日 - 08时05分09秒]\r\n\r\n" for a local time.
std::string RunHeader(const std::tm& local);

// The numbered advice lines of a step that failed its check (step 5 without its first line,
// which comes from the fault report); empty for step 7, which has none.
std::vector<std::string> AdviceLines(int step);

// The first advice line of step 5 from the controller's fault report (X and Y bytes are line
// + 1, 0 for none): the kind-2 or kind-3 line naming the position, an empty line otherwise.
std::string ShortAdviceLine(const PinFaultResult& fault);

// The reference statistics of step 6 with the range it allows.
std::string RawdataLine(int max, int min, int average, int lower, int upper);

// A step ended by a controller read or write that failed: which code it gave.
std::string ControllerErrorLine(int code);

}  // namespace zx::service
