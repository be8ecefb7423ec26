// 200 unplug / replug cycles of the virtual controller in a row, the waits shortened 200-fold:
// every cycle ends with frames judged again, the thread count stays flat, and nothing of the
// station's threads is left once it has shut down.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "PresenceStation.h"

namespace zx {
namespace {

using namespace std::chrono_literals;

int ThreadsOfThisProcess() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

constexpr int kCycles = 200;

bool HasThreadWithin(test::PresenceStation& s, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!s.station.Acquisition().HasThread()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(DevicePresenceSoak, TwoHundredUnplugReplugCycles) {
    const int threadsBefore = ThreadsOfThisProcess();
    const auto start = std::chrono::steady_clock::now();
    int threadsConnected = 0;
    int mostThreads = 0;
    std::uint64_t frames = 0;
    {
        auto s = std::make_unique<test::PresenceStation>();
        ASSERT_EQ(s->StartUp(), 0);
        ASSERT_TRUE(s->FramesFlow());
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            const int disconnectedBefore = s->journal.Count("event:disconnected");
            s->PlugController(false);
            if (cycle % 2 == 0) {
                // Back after the countdown gave up.
                ASSERT_TRUE(s->journal.WaitFor("event:reinsert", cycle / 2 + 1)) << "cycle " << cycle;
                ASSERT_TRUE(s->CountdownEnds()) << "cycle " << cycle;
                s->PlugController(true);
            } else {
                // Back while the countdown still runs: the arrival and the countdown both reopen.
                ASSERT_TRUE(s->journal.WaitFor("event:disconnected", disconnectedBefore + 1)) << "cycle " << cycle;
                s->PlugController(true);
                ASSERT_TRUE(s->CountdownEnds()) << "cycle " << cycle;
            }
            // The arrival stops acquisition and starts the connection again, so frames of the
            // old thread may still be counted first: wait for the restarted thread.
            ASSERT_TRUE(HasThreadWithin(*s, 10s)) << "cycle " << cycle;
            ASSERT_TRUE(s->FramesFlow(2)) << "cycle " << cycle;
            const int threads = ThreadsOfThisProcess();
            mostThreads = std::max(mostThreads, threads);
            if (cycle == 0) threadsConnected = threads;
        }
        EXPECT_EQ(s->journal.Count("event:countdown:15"), kCycles);
        EXPECT_TRUE(s->station.Acquisition().Running());
        EXPECT_EQ(s->station.Grid().GetVerdict(), "PASS");
        // Threads that ended are joined as they go: the count after the last cycle is that of
        // the first (the countdown of a cycle may still be winding down: one more at most).
        EXPECT_LE(ThreadsOfThisProcess(), threadsConnected + 1);
        frames = s->station.Step().Frames();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "soak: " << kCycles << " cycles in " << seconds << " s, " << frames << " frames, threads "
              << threadsBefore << " before, " << threadsConnected << " connected, " << mostThreads << " at most\n";
}

}  // namespace
}  // namespace zx
