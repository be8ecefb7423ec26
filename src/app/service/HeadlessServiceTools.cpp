/*
 * Runs the self-test and recovery sequences without a window and turns their results into
 * JSON-line events on `out` and an exit code. For the self-test, the sequence runs on a
 * SelfTestRunner thread while the caller blocks in HeadlessSelfTestReport::WaitEnd. The report
 * emits a `step` event for each finished step and hands the run's end over through a mutex and
 * condition variable. When no end comes within the time limit, the runner is asked to stop and is
 * waited for before the final `selftest` event. Recovery connects, checks the requested
 * generation, runs once and emits one `recover` event.
 */
#include "app/service/HeadlessServiceTools.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "acquisition/service/RecoverySequence.h"
#include "acquisition/service/SelfTestRunner.h"
#include "acquisition/service/SelfTestSequence.h"
#include "acquisition/service/SelfTestTexts.h"
#include "app/ExitCode.h"
#include "app/JsonLineEvents.h"
#include "app/service/ServiceToolLink.h"

namespace zx {

namespace {

// The time limit used when options.seconds is not above zero.
constexpr double kDefaultSeconds = 60;
constexpr const char* kNotFound = "touch controller not found";

// The report texts end in line breaks that mean nothing in a JSON string.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Fills the `end` field of the final event. The return after the switch covers a value outside the
// three enumerators and reports it as failed.
const char* EndName(service::RunEnd end) {
    switch (end) {
        case service::RunEnd::BoardGood:
            return "good";
        case service::RunEnd::StepFailed:
            return "failed";
        case service::RunEnd::Stopped:
            return "stopped";
    }
    return "failed";
}

class HeadlessSelfTestReport final : public service::SelfTestListener {
  public:
    explicit HeadlessSelfTestReport(StationEvents& events) : events_(events) {}

    void RunStarted(const std::string&) override {}
    void StepStarted(int) override {}
    // Runs on the runner's thread. The title comes from kStepTexts by the 1-based step number, so
    // step 1 reads entry 0. Only the first measurement is sent, and the code only when it is
    // nonzero; update merges those keys into the same event.
    void StepFinished(const service::StepOutcome& outcome) override {
        nlohmann::json advice = nlohmann::json::array();
        for (const std::string& line : outcome.advice) advice.push_back(Trimmed(line));
        nlohmann::json event = MakeEvent<"step">(
            {{"n", outcome.step},
             {"title", Trimmed(service::kStepTexts[static_cast<std::size_t>(outcome.step - 1)].title)},
             {"passed", outcome.passed},
             {"advice", advice}});
        if (!outcome.measurements.empty()) {
            event.update(MakeEvent<"step">({{"measurement", Trimmed(outcome.measurements.front())}}));
        }
        if (outcome.errorCode != 0) event.update(MakeEvent<"step">({{"code", outcome.errorCode}}));
        events_.Emit(event);
    }
    // Stores the end under the lock that WaitEnd's predicate reads, so an end set before the wait
    // begins is still seen.
    void RunFinished(service::RunEnd end) override {
        std::lock_guard lock(mutex_);
        end_ = end;
        ended_.notify_all();
    }
    void GridChanged() override {}
    bool UsesFixture() const override { return false; }

    // The run's end, or none when it has not ended within `timeout`.
    std::optional<service::RunEnd> WaitEnd(std::chrono::duration<double> timeout) {
        std::unique_lock lock(mutex_);
        // Returns at once if the end is already stored; after a timeout end_ is still empty.
        ended_.wait_for(lock, timeout, [this] { return end_.has_value(); });
        return end_;
    }

  private:
    StationEvents& events_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<service::RunEnd> end_;
};

// The constructor throws for an unusable scenario file or simulation folder. Its message becomes
// an `error` event, and both callers turn the null return into exit code 1.
std::unique_ptr<ServiceToolLink> MakeLink(const StartupOptions& options, StationEvents& events) {
    try {
        return std::make_unique<ServiceToolLink>(options);
    } catch (const std::exception& e) {
        events.Emit(MakeEvent<"error">({{"message", e.what()}}));
        return nullptr;
    }
}

}  // namespace

// Step 7 waits for a finger as in the window: a sweep that never covers every node ends as a
// forced stop after --seconds.
int RunHeadlessSelfTest(const StartupOptions& options, std::ostream& out) {
    JsonLineEvents events(out);
    const auto link = MakeLink(options, events);
    if (!link) return 1;
    grid::CColorGrid grid;
    HeadlessSelfTestReport report(events);
    service::SelfTestRunner runner;
    // The lambda holds link, grid and report by reference; runner is declared after them, so it is
    // destroyed first.
    runner.Start([&] { service::SelfTestSequence(link->Transport(), link->Protocol(), grid, report).Run(); });

    const double seconds = options.seconds > 0 ? options.seconds : kDefaultSeconds;
    std::optional<service::RunEnd> end = report.WaitEnd(std::chrono::duration<double>(seconds));
    // No end arrived within the limit, so ask for a stop and give the sequence kPreviousRunWait to
    // report its end. If that wait also runs out, the run counts as Stopped.
    if (!end) {
        runner.RequestStop();
        end = report.WaitEnd(service::SelfTestRunner::kPreviousRunWait);
    }
    // Waits for the thread itself, which may still be running after it reported its end.
    runner.WaitFinished(service::SelfTestRunner::kPreviousRunWait);
    const service::RunEnd result = end.value_or(service::RunEnd::Stopped);
    events.Emit(
        MakeEvent<"selftest">({{"passed", result == service::RunEnd::BoardGood}, {"end", EndName(result)}}));
    return result == service::RunEnd::BoardGood ? kExitOk : 1;
}

int RunHeadlessRecovery(const StartupOptions& options, std::ostream& out) {
    JsonLineEvents events(out);
    const auto link = MakeLink(options, events);
    if (!link) return 1;
    const service::Generation generation =
        options.generation == QStringLiteral("old") ? service::Generation::Old : service::Generation::New;
    const char* name = generation == service::Generation::Old ? "old" : "new";
    // Device() is read below only after a successful Connect, which has read the information
    // block.
    if (const int rc = link->Connect(); rc != 0) {
        events.Emit(MakeEvent<"error">({{"message", kNotFound}, {"code", rc}}));
        return 1;
    }
    if (generation == service::Generation::Old &&
        !service::RecoverySequence::OldGenerationAllowed(link->Device()->VersionByte())) {
        events.Emit(MakeEvent<"recover">(
            {{"generation", name}, {"passed", false}, {"message", "此固件版本不能切换为老版本"}}));
        return 1;
    }
    const service::RecoveryOutcome outcome = service::RecoverySequence(link->Protocol()).Run(generation);
    nlohmann::json event =
        MakeEvent<"recover">({{"generation", name},
                              {"passed", outcome.Succeeded()},
                              {"message", service::RecoverySequence::Message(generation, outcome)}});
    if (!outcome.Succeeded()) {
        event.update(MakeEvent<"recover">({{"operation", outcome.operation}, {"code", outcome.code}}));
    }
    events.Emit(event);
    return outcome.Succeeded() ? kExitOk : 1;
}

}  // namespace zx
