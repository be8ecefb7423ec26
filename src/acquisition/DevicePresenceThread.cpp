#include "acquisition/DevicePresenceThread.h"

#include <boost/thread/locks.hpp>

namespace zx {

bool DevicePresenceThread::Start(std::function<void()> body) {
    std::lock_guard lock(handleMutex_);
    if (running_) return false;
    if (thread_) thread_->join();  // it has ended: only its last instructions may remain
    running_ = true;
    // A thread that cannot be started leaves none running: the next start tries again.
    struct NotStarted {
        std::atomic<bool>& running;
        bool started = false;
        ~NotStarted() {
            if (!started) running = false;
        }
    } notStarted{running_};
    thread_ = std::make_unique<boost::thread>([this, body = std::move(body)] {
        {
            boost::lock_guard<boost::mutex> run(runLock_);
            try {
                body();
            } catch (const boost::thread_interrupted&) {
                // Shutdown: the thread ends where it waited.
            }
        }
        running_ = false;
    });
    notStarted.started = true;
    return true;
}

void DevicePresenceThread::Interrupt() {
    std::lock_guard lock(handleMutex_);
    if (thread_) thread_->interrupt();
}

void DevicePresenceThread::Join() {
    std::unique_ptr<boost::thread> thread;
    {
        std::lock_guard lock(handleMutex_);
        thread.swap(thread_);
    }
    if (thread) thread->join();
}

}  // namespace zx
