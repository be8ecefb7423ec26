#pragma once
// What the tester self-test tells its window (or the headless report) while it runs. Called on
// the self-test thread: implementations hand the news to their own thread.

#include <string>
#include <vector>

namespace zx::service {

// How one step ended.
struct StepOutcome {
    int step = 0;  // 1–7
    bool passed = false;
    std::vector<std::string> measurements;  // step 6: the reference statistics line
    std::vector<std::string> advice;        // the numbered advice lines of a failed check
    int errorCode = 0;                      // a controller read or write that failed, 0 if none
};

enum class RunEnd {
    BoardGood,   // all seven steps passed
    StepFailed,  // a step failed; nothing after it ran
    Stopped,     // ended by a stop request
};

class SelfTestListener {
  public:
    virtual ~SelfTestListener() = default;
    virtual void RunStarted(const std::string& header) = 0;
    virtual void StepStarted(int step) = 0;
    virtual void StepFinished(const StepOutcome& outcome) = 0;
    virtual void RunFinished(RunEnd end) = 0;
    // The grid holds new values or states.
    virtual void GridChanged() = 0;
    // Whether the technician tests with the fixture (raises the upper reference limit of step 6);
    // asked when step 6 judges.
    virtual bool UsesFixture() const = 0;
};

}  // namespace zx::service
