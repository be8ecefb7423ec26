// Concurrency: the grid's lock, and notices delivered outside it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "GridTestUtil.h"

namespace zx::grid {
namespace {

using test::Arm;
using test::Frame;
using test::RecordingListener;

TEST(GridLock, NoticesWaitForTheOutermostLock) {
    CColorGrid grid;
    RecordingListener listener;
    grid.SetListener(&listener);
    grid.SetSize(2, 2);
    {
        auto guard = grid.Lock();
        grid.EvaluateFrame(Frame(2, 2, 5));
        grid.UpdateVerdict();
        EXPECT_TRUE(listener.limitShow.empty());
        EXPECT_TRUE(listener.verdicts.empty());
    }
    EXPECT_EQ(listener.limitShow, std::vector<int>{0});
    EXPECT_EQ(listener.verdicts, std::vector<std::string>{"PASS"});
}

// A listener that checks, from another thread, that the grid is free while it is notified.
class ProbingListener : public GridListener {
public:
    explicit ProbingListener(CColorGrid& g) : grid(g) {}
    void OnLimitShow(int) override { Probe(); }
    void OnLimitShow2(int) override { Probe(); }
    void OnVerdictChanged(const std::string&) override {
        Probe();
        (void)grid.GetPassCounter();  // calling back on the same thread is fine too
    }
    void Probe() {
        std::atomic<bool> done{false};
        std::thread other([&] {
            (void)grid.GetVerdict();
            done = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        if (done) {
            other.join();
            ++free;
        } else {
            other.detach();  // the grid is locked: the test fails below
            ++blocked;
        }
    }
    CColorGrid& grid;
    int free = 0;
    int blocked = 0;
};

TEST(GridLock, ListenerIsCalledWithoutTheLock) {
    CColorGrid grid;
    ProbingListener listener(grid);
    grid.SetListener(&listener);
    grid.SetSize(2, 2);
    grid.SetScreenThresholdEnable(1);
    grid.EvaluateFrame(Frame(2, 2, 5));
    grid.UpdateVerdict();
    EXPECT_EQ(listener.free, 3);
    EXPECT_EQ(listener.blocked, 0);
}

// The acquisition thread evaluates uniform frames and marks a short, all under one lock; the
// window thread paints under the lock. A paint must never see a half-updated grid.
TEST(GridLock, PaintNeverSeesAHalfEvaluatedFrame) {
    CColorGrid grid;
    grid.SetSize(52, 32);
    grid.SetPanelThresholds(0, 100000);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};

    std::thread acquisition([&] {
        for (int i = 1; i <= 400 && !stop; ++i) {
            const IntMatrix frame = Frame(52, 32, i);
            auto guard = grid.Lock();
            Arm(grid);
            grid.SetPanelThresholds(0, 100000);
            grid.EvaluateFrame(frame);
            grid.ApplyStatusAll(NS_SHORT_ANY, OP_CLEAR);
            grid.MarkShorts(0, (i % 52) + 1, 2);
            frames = i;
        }
    });

    int paints = 0;
    int inconsistent = 0;
    while (frames < 400) {
        auto guard = grid.Lock();
        grid.UpdateVerdict();
        const GridData& d = grid.Data(guard);
        const std::int32_t v = d.Node(0, 0).value;
        const int shortRow = v == 0 ? -1 : v % 52;
        for (int y = 0; y < d.YCount(); ++y)
            for (int x = 0; x < d.XCount(); ++x) {
                const GridNode& n = d.Node(y, x);
                if (n.value != v || n.colour != d.Node(0, 0).colour) ++inconsistent;
                if (v != 0 && ((n.status & NS_SHORT_G) != 0) != (y == shortRow)) ++inconsistent;
            }
        if (v != 0 && d.verdict != "FAIL") ++inconsistent;
        ++paints;
        if (inconsistent) break;
    }
    stop = true;
    acquisition.join();
    EXPECT_EQ(inconsistent, 0);
    EXPECT_GT(paints, 0);
}

}  // namespace
}  // namespace zx::grid
