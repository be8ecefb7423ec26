#include "acquisition/AcquisitionLoop.h"

#include <boost/thread/locks.hpp>

namespace zx {

AcquisitionLoop::AcquisitionLoop(Step step, ResourceExhaustion* exhaustion)
    : step_(std::move(step)), exhaustion_(exhaustion != nullptr ? *exhaustion : ownExhaustion_) {}

AcquisitionLoop::~AcquisitionLoop() {
    Stop();
    JoinAll();
}

void AcquisitionLoop::Start() {
    std::lock_guard lock(handleMutex_);
    if (thread_) return;
    // Threads that have ended since their stop are joined now, so that repeated stops and
    // starts do not pile them up until shutdown.
    std::erase_if(dropped_, [](const std::unique_ptr<boost::thread>& thread) {
        return thread->try_join_for(boost::chrono::milliseconds(0));
    });
    exhaustion_.Run("acquisition", [this] { thread_ = std::make_unique<boost::thread>(&AcquisitionLoop::Body, this); });
}

bool AcquisitionLoop::HasThread() const {
    std::lock_guard lock(handleMutex_);
    return thread_ != nullptr;
}

int AcquisitionLoop::Stop() {
    std::unique_ptr<boost::thread> thread;
    {
        std::lock_guard lock(handleMutex_);
        thread.swap(thread_);
    }
    if (!thread) return 0;
    thread->interrupt();
    int result = 0;
    if (!frameBoundary_.waitFor(kStopWait)) {
        frameBoundary_.set();
        result = kStopTimeout;
    }
    running_ = false;
    std::lock_guard lock(handleMutex_);
    dropped_.push_back(std::move(thread));
    return result;
}

void AcquisitionLoop::JoinAll() {
    std::vector<std::unique_ptr<boost::thread>> threads;
    {
        std::lock_guard lock(handleMutex_);
        threads.swap(dropped_);
    }
    for (auto& thread : threads) thread->join();
}

void AcquisitionLoop::Body() {
    boost::unique_lock<boost::mutex> life(acquisitionMutex_);
    if (!exhaustion_.Run("acquisition", [this] { Passes(); })) {
        // The pass that ran out is over: a stop waiting for its boundary need not wait longer.
        running_ = false;
        frameBoundary_.set();
    }
}

void AcquisitionLoop::Passes() {
    try {
        for (;;) {
            frameBoundary_.reset();
            running_ = true;
            bool more = true;
            {
                // Nothing inside a pass may end it: interruption waits for the boundary.
                boost::this_thread::disable_interruption inPass;
                more = step_();
            }
            if (!more) running_ = false;
            frameBoundary_.set();
            if (!more) return;
            boost::this_thread::interruption_point();
        }
    } catch (const boost::thread_interrupted&) {
        // The stop request, honoured at the frame boundary.
    }
}

}  // namespace zx
