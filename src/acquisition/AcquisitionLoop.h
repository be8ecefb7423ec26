#pragma once
// The acquisition thread: pass after pass of the per-frame step, without pause, until it is
// told to stop or the step says it ran the last pass. A stop is honoured only at the end of a
// pass (the frame boundary), never inside one. A thread whose handle a stop dropped still finishes its pass;
// a new thread waits for it (the acquisition mutex), and the loop's owner joins every such thread on
// shutdown.

#include <atomic>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "acquisition/ResourceExhaustion.h"
#include "device/controller/AutoResetEvent.h"

namespace zx {

class AcquisitionLoop {
public:
    static constexpr int kStopTimeout = -100;
    static constexpr int kStopFailed = -99;
    static constexpr std::chrono::milliseconds kStopWait{5000};

    // One pass; false when it was the last one (a frame limit is reached): the thread then ends
    // at this boundary as after a stop, so no pass follows however late a stop would come.
    using Step = std::function<bool()>;

    // Running out of memory or threads, starting the thread or in a pass, ends the loop and
    // goes to `exhaustion` (none: a line on standard error).
    explicit AcquisitionLoop(Step step, ResourceExhaustion* exhaustion = nullptr);
    ~AcquisitionLoop();
    AcquisitionLoop(const AcquisitionLoop&) = delete;
    AcquisitionLoop& operator=(const AcquisitionLoop&) = delete;

    // Starts a thread unless one is held.
    void Start();
    // Asks the thread to stop and waits at most 5000 ms for the frame boundary: 0 or −100.
    // The handle is dropped either way and the running flag cleared.
    int Stop();
    // Waits for every thread this loop ever started (after a Stop).
    void JoinAll();

    bool HasThread() const;
    // 1 while the loop runs passes; 0 after a stop or the last pass.
    bool Running() const { return running_; }

private:
    void Body();
    void Passes();

    Step step_;
    ResourceExhaustion ownExhaustion_;
    ResourceExhaustion& exhaustion_;
    mutable std::mutex handleMutex_;
    std::unique_ptr<boost::thread> thread_;
    std::vector<std::unique_ptr<boost::thread>> dropped_;
    boost::mutex acquisitionMutex_;  // held by a thread for its whole life
    AutoResetEvent frameBoundary_;
    std::atomic<bool> running_{false};
};

}  // namespace zx
