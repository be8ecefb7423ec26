#pragma once
// The "window thread" of a run without a window: work other threads queue for the thread that
// runs the main loop, which runs it between its other work.

#include <deque>
#include <functional>
#include <mutex>

namespace zx {

class MainLoopQueue {
  public:
    // Any thread.
    void Post(std::function<void()> work);
    // The main loop's thread: runs the work queued so far (work it queues waits for the next call).
    void RunPending();

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;  // guarded by mutex_
};

}  // namespace zx
