/*
 * Hands work from any thread to the main-loop thread. Each RunPending takes all queued work and
 * runs it outside the lock.
 */
#include "app/headless/MainLoopQueue.h"

namespace zx {

void MainLoopQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

void MainLoopQueue::RunPending() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock and running afterwards lets work call Post without deadlock;
        // that work waits for the next RunPending.
        work.swap(work_);
    }
    for (auto& item : work) item();
}

}  // namespace zx
