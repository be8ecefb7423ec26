#pragma once
// One kind of helper thread of the device presence handling (error handler, reconnection
// starter, countdown). A thread holds its kind's lock for its whole run, and a start while a
// thread of the kind still runs does nothing, so no kind ever runs twice at once. The handle is
// kept until the thread has ended: a finished thread is joined by the next start or by Join().

#include <atomic>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <functional>
#include <memory>
#include <mutex>

namespace zx {

class DevicePresenceThread {
public:
    DevicePresenceThread() = default;
    ~DevicePresenceThread() { Join(); }
    DevicePresenceThread(const DevicePresenceThread&) = delete;
    DevicePresenceThread& operator=(const DevicePresenceThread&) = delete;

    // Runs `body` on a new thread; false (and nothing started) while one of this kind runs.
    // An interruption (Interrupt()) ends the body quietly. A thread that cannot be started
    // throws (boost::thread_resource_error) and leaves the kind free.
    bool Start(std::function<void()> body);
    bool Running() const { return running_; }
    void Interrupt();
    // Waits for the thread; never called from the thread itself.
    void Join();

private:
    std::mutex handleMutex_;
    std::unique_ptr<boost::thread> thread_;
    boost::mutex runLock_;  // held by the thread for its whole run
    std::atomic<bool> running_{false};
};

}  // namespace zx
