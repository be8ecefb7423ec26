// The acquisition thread's start and stop protocol with a step of known duration.

#include "acquisition/AcquisitionLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zx {
namespace {

using namespace std::chrono_literals;

// A step that takes `duration` and records how many steps ever ran at the same time.
struct TimedStep {
    explicit TimedStep(std::chrono::milliseconds d) : duration(d) {}
    bool operator()() {
        const int now = ++inside;
        int seen = maxInside.load();
        while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(duration);
        --inside;
        ++passes;
        return true;
    }
    std::chrono::milliseconds duration;
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> passes{0};
};

bool WaitPasses(const TimedStep& step, int passes) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (step.passes < passes) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(AcquisitionLoop, StopWaitsForTheFrameBoundaryNotLonger) {
    TimedStep step(150ms);
    AcquisitionLoop loop([&step] { return step(); });
    loop.Start();
    ASSERT_TRUE(WaitPasses(step, 1));
    std::this_thread::sleep_for(20ms);  // now inside a pass
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(loop.Stop(), 0);
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(waited, AcquisitionLoop::kStopWait);
    EXPECT_FALSE(loop.Running());
    EXPECT_FALSE(loop.HasThread());
    loop.JoinAll();
    const int passes = step.passes;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(step.passes, passes);  // the thread has ended at the boundary
}

TEST(AcquisitionLoop, StartAfterStopRunsANewThreadThatWaitsForTheOld) {
    TimedStep step(30ms);
    AcquisitionLoop loop([&step] { return step(); });
    for (int round = 0; round < 5; ++round) {
        loop.Start();
        loop.Start();  // a held thread is not started twice
        ASSERT_TRUE(WaitPasses(step, step.passes + 1));
        loop.Stop();
    }
    loop.JoinAll();
    EXPECT_EQ(step.maxInside, 1);
}

// A loop told by its step that a pass was the last one: a stop that comes late (the headless
// run notices its frame count only some milliseconds later) finds no further pass begun.
TEST(AcquisitionLoop, TheLastPassEndsTheThreadAtItsBoundary) {
    std::atomic<int> passes{0};
    AcquisitionLoop loop([&passes] { return ++passes < 3; });
    loop.Start();
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (passes < 3 || loop.Running()) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the loop did not end after its last pass";
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(loop.Stop(), 0);
    loop.JoinAll();
    EXPECT_EQ(passes, 3);
}

TEST(AcquisitionLoop, StopWithoutAThreadIsHarmless) {
    AcquisitionLoop loop([] { return true; });
    EXPECT_EQ(loop.Stop(), 0);
    EXPECT_FALSE(loop.HasThread());
}

TEST(AcquisitionLoop, AStepLongerThanTheBoundGivesATimeout) {
    TimedStep step(AcquisitionLoop::kStopWait + 500ms);
    AcquisitionLoop loop([&step] { return step(); });
    loop.Start();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(loop.Stop(), AcquisitionLoop::kStopTimeout);
    EXPECT_FALSE(loop.HasThread());
    loop.JoinAll();  // the dropped thread still finishes its pass
    EXPECT_EQ(step.passes, 1);
}

}  // namespace
}  // namespace zx
