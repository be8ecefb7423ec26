/*
 * Start waits out the previous thread outside the lock, then launches run on a boost::thread that
 * clears running_ when run returns. RequestStop interrupts that thread, which only acts at boost
 * interruption points inside run. Every touch of thread_ happens under mutex_.
 */
#include "acquisition/service/SelfTestRunner.h"

namespace zx::service {

SelfTestRunner::~SelfTestRunner() {
    // Interrupt first so the join below does not wait through a whole step 7.
    RequestStop();
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
}

bool SelfTestRunner::Start(std::function<void()> run, std::chrono::milliseconds wait) {
    if (!WaitFinished(wait)) return false;
    std::lock_guard lock(mutex_);
    // Set before the thread exists, so Running() is true as soon as Start returns true.
    running_ = true;
    thread_ = boost::thread([this, run = std::move(run)] {
        run();
        running_ = false;
    });
    return true;
}

void SelfTestRunner::RequestStop() {
    std::lock_guard lock(mutex_);
    thread_.interrupt();
}

bool SelfTestRunner::WaitFinished(std::chrono::milliseconds timeout) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return true;
    // A thread that finished joins here, which leaves it not joinable for the next check.
    return thread_.try_join_for(boost::chrono::milliseconds(timeout.count()));
}

}  // namespace zx::service
