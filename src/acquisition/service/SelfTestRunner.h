#pragma once
// The self-test thread: one run at a time. A stop request leaves the run to end at its next
// stop check; a new run starts only once the previous one has let go of the controller, so two
// runs never talk to it together.

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <functional>
#include <mutex>

namespace zx::service {

class SelfTestRunner {
  public:
    // Longer than any step takes between its stop checks (a self test waits up to 10 s).
    static constexpr std::chrono::milliseconds kPreviousRunWait{15000};

    SelfTestRunner() = default;
    ~SelfTestRunner();
    SelfTestRunner(const SelfTestRunner&) = delete;
    SelfTestRunner& operator=(const SelfTestRunner&) = delete;

    // Starts `run` on a new thread once the previous run has ended; false (nothing started) when
    // it has not ended within `wait`.
    bool Start(std::function<void()> run, std::chrono::milliseconds wait = kPreviousRunWait);
    // Asks the running run to stop; returns at once.
    void RequestStop();
    // Waits for the run to end; false when it is still running after `timeout`.
    bool WaitFinished(std::chrono::milliseconds timeout);
    bool Running() const { return running_; }

  private:
    std::mutex mutex_;  // guards the thread object
    boost::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace zx::service
