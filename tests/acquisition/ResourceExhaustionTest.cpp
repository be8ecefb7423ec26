// Running out of memory or threads where the station's threads begin their work: real failures of
// operator new and pthread_create (ResourceFaults), on the real acquisition loop, connection
// start-up and record log, instead of an abort of the process.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/thread/exceptions.hpp>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CaseNames.h"
#include "ResourceFaults.h"
#include "SimulatedStation.h"
#include "acquisition/AcquisitionLoop.h"
#include "acquisition/ResourceExhaustion.h"
#include "device/controller/ControllerUsbIds.h"
#include "records/RecordLog.h"
#include "records/RecordTestSupport.h"

namespace zx::test {
namespace {

using namespace std::chrono_literals;

// What the owner of the station hears.
class ToldExhaustion {
  public:
    // The handler keeps each message under the mutex because it can run on the loop's or the
    // start-up's thread while the test reads the messages. The handler captures this, so the
    // object must stay alive as long as the exhaustion can still call it.
    explicit ToldExhaustion(ResourceExhaustion& exhaustion) {
        exhaustion.SetHandler([this](const std::string& message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
        });
    }
    // Returns a copy taken under the lock, so a test can compare it without holding the lock.
    std::vector<std::string> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // Polls every 10 ms for up to 10 s, about 1000 polls. It returns true as soon as any message
    // is there and false only on timeout.
    bool WaitForOne() const {
        for (auto waited = 0ms; waited < 10s; waited += 10ms) {
            if (!Messages().empty()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

// Each row throws one exception through Run. name becomes the test's suffix, and told is the
// single message expected for that exception.
struct ThrownCase {
    const char* name;
    void (*raise)();
    const char* told;  // empty: the exception passes through untold
};

class ExhaustionKinds : public testing::TestWithParam<ThrownCase> {};

// Two contracts are checked. A passed-through exception escapes Run and leaves Happened false. A
// told one makes every Run return false, yet the handler gets only the first message, the one with
// "acquisition"; the "start-up" text of the second call is never told.
TEST_P(ExhaustionKinds, AreToldOnceAndOthersPassThrough) {
    ResourceExhaustion exhaustion;
    ToldExhaustion told(exhaustion);
    const ThrownCase& c = GetParam();
    // Compares the contents as a string, not the pointer, so any empty literal selects the
    // pass-through branch.
    if (std::string(c.told).empty()) {
        EXPECT_ANY_THROW(exhaustion.Run("acquisition", c.raise));
        EXPECT_FALSE(exhaustion.Happened());
        EXPECT_TRUE(told.Messages().empty());
        return;
    }
    EXPECT_FALSE(exhaustion.Run("acquisition", c.raise));
    EXPECT_FALSE(exhaustion.Run("start-up", c.raise)) << "a second one ends its work too";
    EXPECT_TRUE(exhaustion.Happened());
    EXPECT_EQ(told.Messages(), std::vector<std::string>{c.told}) << "only the first is told";
}

// Both thread-start failures map to the same text: a Boost error with EAGAIN and a
// std::system_error with resource_unavailable_try_again. A system_error with invalid_argument, a
// runtime_error and a thread interruption all pass through.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, ExhaustionKinds,
    testing::Values(
        ThrownCase{"BadAlloc", [] { throw std::bad_alloc(); }, "out of memory (acquisition): the station stops"},
        ThrownCase{"BoostThreadResource", [] { throw boost::thread_resource_error(EAGAIN, "x"); },
                   "no thread could be started (acquisition, Resource temporarily unavailable): the station stops"},
        ThrownCase{"StdThreadResource",
                   [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
                   "no thread could be started (acquisition, Resource temporarily unavailable): the station stops"},
        ThrownCase{"OtherSystemError",
                   [] { throw std::system_error(std::make_error_code(std::errc::invalid_argument)); }, ""},
        ThrownCase{"RuntimeError", [] { throw std::runtime_error("x"); }, ""},
        ThrownCase{"Interruption", [] { throw boost::thread_interrupted(); }, ""}),
    [](const testing::TestParamInfo<ThrownCase>& row) { return std::string(row.param.name); });

TEST(AcquisitionLoopExhaustion, ThreadThatCannotStartIsToldAndTheNextStartWorks) {
    ResourceExhaustion exhaustion;
    ToldExhaustion told(exhaustion);
    std::atomic<int> passes{0};
    // The body returns true on passes 1 and 2 and false on pass 3, so a thread that starts ends by
    // itself and JoinAll returns.
    AcquisitionLoop loop([&passes] { return ++passes < 3; }, &exhaustion);
    // Armed on the test thread, because that is where Start calls pthread_create; the call gets
    // EAGAIN.
    FailNextThreadStartOnThisThread();
    loop.Start();
    EXPECT_FALSE(loop.HasThread());
    EXPECT_EQ(told.Messages(),
              std::vector<std::string>{
                  "no thread could be started (acquisition, Resource temporarily unavailable): the station stops"});
    // Nothing is armed now, so this Start creates the thread.
    loop.Start();
    loop.JoinAll();
    EXPECT_TRUE(loop.HasThread());
}

TEST(AcquisitionLoopExhaustion, PassThatRunsOutOfMemoryEndsTheLoopAtOnce) {
    ResourceExhaustion exhaustion;
    ToldExhaustion told(exhaustion);
    std::atomic<int> passes{0};
    AcquisitionLoop loop(
        [&passes] {
            // On pass 3 the fault is armed on the loop's own thread, inside the pass.
            if (++passes == 3) {
                FailNextAllocationOnThisThread();
                // The 64-int buffer is that allocation, so bad_alloc is thrown from within the
                // pass.
                std::vector<int> frame(64);  // the pass's next allocation
            }
            return true;
        },
        &exhaustion);
    loop.Start();
    // The pass runs on the loop's thread, so the message arrives asynchronously.
    ASSERT_TRUE(told.WaitForOne());
    EXPECT_EQ(told.Messages(), std::vector<std::string>{"out of memory (acquisition): the station stops"});
    EXPECT_FALSE(loop.Running());
    EXPECT_EQ(loop.Stop(), 0) << "no stop waits for a boundary that will not come";
    // Three passes, no more: the loop ended in the pass that failed.
    EXPECT_EQ(passes.load(), 3);
}

// A view that makes the connection start-up's own thread unable to start the next thread: the
// settings are loaded on the device-initialisation thread just before it starts the grid reset.
class GridResetCannotStart : public RecordingView {
  public:
    // The settings callback runs on the thread that starts the grid reset, so arming here makes
    // the reset's thread fail. The call is then forwarded so it is still recorded.
    void SettingsLoaded(const StationSettings& settings, const PlacementSettings& placement) override {
        FailNextThreadStartOnThisThread();
        RecordingView::SettingsLoaded(settings, placement);
    }
};

const std::vector<std::string> kStartupThreadTold{
    "no thread could be started (start-up, Resource temporarily unavailable): the station stops"};

TEST(ConnectionStartupExhaustion, DeviceInitialisationThatCannotStartIsTold) {
    SimulatedStation s;
    ToldExhaustion told(s.station.Exhaustion());
    // The transport is opened first, so Start gets as far as starting its own thread.
    ASSERT_EQ(s.station.Transport().Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer,
                                         kMaxTouchProduct),
              0);
    // Armed on the test thread, so the start-up thread itself fails to start.
    FailNextThreadStartOnThisThread();
    EXPECT_FALSE(s.station.Startup().Start());
    EXPECT_EQ(told.Messages(), kStartupThreadTold);
    // No view call is made because no start-up thread ran.
    EXPECT_TRUE(s.view.Calls().empty());
    s.station.Shutdown();
}

TEST(ConnectionStartupExhaustion, GridResetThatCannotStartIsToldAndNothingIsAcquired) {
    QTemporaryDir folder;
    SimulatedDevices devices(FastScenario(), folder.path().toStdString());
    GridResetCannotStart view;
    Station station(devices.Usb(), devices.Hid(), CRegEditClass(devices.StoreFile()), view);
    ToldExhaustion told(station.Exhaustion());
    ASSERT_EQ(station.OpenController(), 0);
    // The fault hits the start-up thread, so the message arrives asynchronously. Join then lets
    // the checks run once that thread is done.
    ASSERT_TRUE(told.WaitForOne());
    station.Startup().Join();
    EXPECT_EQ(told.Messages(), kStartupThreadTold);
    EXPECT_FALSE(station.Acquisition().HasThread()) << "the grid reset that starts acquisition never ran";
    // No frame is counted because acquisition never began.
    EXPECT_EQ(station.Step().Frames(), 0u);
    station.Shutdown();
}

// The record log runs out of memory on the acquisition thread (a placement's record, with the
// counter's save): the loop ends, told, and the station shuts down cleanly.
class RecordThatRunsOutOfMemory : public FrameReporter {
  public:
    explicit RecordThatRunsOutOfMemory(RecordLog& log) : log_(log) {}
    void ReportFrame(std::int32_t) override {
        // Frames 1 and 2 return at once; only frame 3 arms the fault and requests a record.
        if (++frames_ != 3) return;
        FailNextAllocationOnThisThread();
        log_.RequestRecord("1234567", 0);
    }
    // Reports a product on every frame.
    bool ProductPresent(std::int32_t) const override { return true; }
    void ControllerLost() override {}
    void StationStopping() override {}

  private:
    RecordLog& log_;
    int frames_ = 0;
};

TEST(AcquisitionExhaustion, RecordOutOfMemoryEndsAcquisitionAndIsTold) {
    SimulatedStation s;
    ToldExhaustion told(s.station.Exhaustion());
    grid::CColorGrid recordGrid;
    JudgeOnePassingNode(recordGrid);
    CountingTone tone;
    CRegEditClass store(s.folder.filePath("records.ini"));
    RecordLog log(recordGrid, store, tone, nullptr);
    log.SetBaseFolder(s.folder.filePath("records").toStdString());
    RecordThatRunsOutOfMemory reporter(log);
    // Set before the controller is opened, so the first acquired frames already reach the
    // reporter.
    s.station.Step().SetReporter(&reporter);

    ASSERT_EQ(s.station.OpenController(), 0);
    ASSERT_TRUE(told.WaitForOne());
    EXPECT_EQ(told.Messages(), std::vector<std::string>{"out of memory (acquisition): the station stops"});
    EXPECT_FALSE(s.station.Acquisition().Running());
    // Frames are sampled, then 100 ms pass, so a loop that went on would show a higher count.
    const auto frames = s.station.Step().Frames();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(s.station.Step().Frames(), frames) << "no frame is judged after it";
    s.station.Shutdown();
}

}  // namespace
}  // namespace zx::test
