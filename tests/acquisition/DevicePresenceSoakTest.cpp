// 1000 unplug / replug cycles of the virtual devices in a row, the waits shortened 200-fold:
// the controller unplugged in the middle of frames (back after the countdown gave up, or while
// it still runs), unplugged again during the connection start-up that follows, and the bridge
// unplugged beside it, alone in the middle of frames, during the countdown and during the
// connection start-up. The buzzer, set to sound for the passing panel, is off whenever the
// controller is away. Every cycle ends with frames judged again and the bridge open; the
// threads, open files, heap in use and (without a sanitizer's quarantine) resident memory do not
// grow between the first and the last hundred cycles (the leak a day's shift would hit), and
// nothing of the station's threads is left once it has shut down.

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "PresenceStation.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of the heap in use (GCC installs no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define ZX_SANITIZER_HEAP 1
#endif

namespace zx {
namespace {

using namespace std::chrono_literals;

int EntriesIn(const char* folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// What the process holds after a cycle.
struct Holdings {
    int threads = 0;
    int files = 0;
    std::size_t heapBytes = 0;  // in use by the program (a sanitizer's quarantine not counted)
    std::size_t residentBytes = 0;
};

Holdings Now() {
    Holdings h;
    h.threads = EntriesIn("/proc/self/task");
    h.files = EntriesIn("/proc/self/fd") - 1;  // less the folder being listed
#ifdef ZX_SANITIZER_HEAP
    h.heapBytes = __sanitizer_get_current_allocated_bytes();
#else
    h.heapBytes = mallinfo2().uordblks;
#endif
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    h.residentBytes = static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return h;
}

constexpr int kCycles = 1000;
constexpr int kWindow = 100;  // cycles compared at the start and the end
// Heap that may come and go between the two windows without a leak: buffers of the standard
// library and Qt that grow once to their working size. A leak of a few hundred bytes a cycle
// exceeds it over 900 cycles.
constexpr std::size_t kHeapSlack = 256 * 1024;
#ifndef ZX_SANITIZER_HEAP
// Resident memory may grow by what the allocator keeps of freed blocks and pages touched once.
constexpr std::size_t kResidentSlack = 4 * 1024 * 1024;
#endif
constexpr int kCases = 7;

bool HasThreadWithin(test::PresenceStation& s, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!s.station.Acquisition().HasThread()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Requests of one connection start-up, as the virtual controller counts them.
int StartUpRequests() {
    test::PresenceStation probe;
    if (probe.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control") != 0) return 0;
    if (!probe.station.Startup().InitialiseConnection()) return 0;
    return probe.devices.Controller().requestsTaken();
}

// At request `request` of the connection start-up that follows, `unplug` runs (on the virtual
// controller's thread) and its device's removal is posted to the window thread.
void UnplugDuringStartUp(test::PresenceStation& s, int request, bool controller) {
    sim::VirtualController& virtualController = s.devices.Controller();
    virtualController.atRequest(request, [&s, &virtualController, controller] {
        if (controller) {
            virtualController.setPresent(false);
            s.window.Post([&s] { s.hotplug.ControllerPlugged(false); });
        } else {
            s.devices.Bridge().setPresent(false);
            s.window.Post([&s] { s.hotplug.BridgePlugged(false); });
        }
    });
}

// Nothing sounds while the controller is away, whatever the buzzer did for the last panel.
void ExpectSilent(test::PresenceStation& s) {
    ASSERT_FALSE(s.devices.Bridge().buzzerOn()) << "the buzzer sounds while the controller is away";
}

// One cycle; the journal holds this cycle's calls only, so the soak's own records stay small.
void Cycle(test::PresenceStation& s, int cycle, int startUpRequests) {
    s.journal.Clear();
    const int startUpRequest = 1 + (cycle / kCases) % startUpRequests;
    switch (cycle % kCases) {
        case 0:  // unplugged mid-frames, back after the countdown gave up
            s.PlugController(false);
            ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
            ASSERT_TRUE(s.CountdownEnds());
            ExpectSilent(s);
            s.PlugController(true);
            break;
        case 1:  // unplugged mid-frames, back while the countdown runs: the arrival connects and ends it
            s.PlugController(false);
            ASSERT_TRUE(s.journal.WaitFor("event:disconnected"));
            ExpectSilent(s);
            s.PlugController(true);
            ASSERT_TRUE(s.CountdownEnds());
            break;
        case 2: {  // unplugged mid-frames, then again at one request of the start-up after the replug
            s.PlugController(false);
            ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
            ASSERT_TRUE(s.CountdownEnds());
            ExpectSilent(s);
            s.journal.Clear();
            UnplugDuringStartUp(s, startUpRequest, true);
            s.PlugController(true);
            ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
            ASSERT_TRUE(s.CountdownEnds());
            ExpectSilent(s);
            ASSERT_EQ(s.journal.Count("ready"), 0);
            s.PlugController(true);
            break;
        }
        case 3:  // the bridge and the controller unplugged together, the bridge back first
            s.PlugBridge(false);
            s.PlugController(false);
            ASSERT_TRUE(s.journal.WaitFor("event:disconnected"));
            ExpectSilent(s);
            s.PlugBridge(true);
            s.PlugController(true);
            ASSERT_TRUE(s.CountdownEnds());
            break;
        case 4:  // the bridge alone unplugged mid-frames: the frames go on without it
            s.PlugBridge(false);
            ASSERT_TRUE(s.FramesFlow(2));
            ASSERT_FALSE(s.station.Bridge().isOpen());
            s.PlugBridge(true);
            break;
        case 5:  // the bridge unplugged while the countdown of a lost controller runs
            s.PlugController(false);
            ASSERT_TRUE(s.journal.WaitFor("event:disconnected"));
            ExpectSilent(s);
            s.PlugBridge(false);
            ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
            ASSERT_TRUE(s.CountdownEnds());
            ExpectSilent(s);
            s.PlugBridge(true);
            s.PlugController(true);
            break;
        default:  // the bridge unplugged at one request of the start-up after a controller replug
            s.PlugController(false);
            ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
            ASSERT_TRUE(s.CountdownEnds());
            ExpectSilent(s);
            UnplugDuringStartUp(s, startUpRequest, false);
            s.PlugController(true);
            ASSERT_TRUE(s.FramesFlow(2));
            s.PlugBridge(true);
            break;
    }
    // The arrival stops acquisition and starts the connection again, so frames of the old
    // thread may still be counted first: wait for the restarted thread.
    ASSERT_TRUE(HasThreadWithin(s, 10s));
    ASSERT_TRUE(s.FramesFlow(2));
    ASSERT_TRUE(s.station.Bridge().isOpen());
    for (const std::string& call : s.journal.Calls()) ASSERT_FALSE(call.starts_with("refused:")) << call;
}

std::size_t Mean(const std::vector<Holdings>& held, int from, std::size_t Holdings::*what) {
    std::size_t sum = 0;
    for (int i = from; i < from + kWindow; ++i) sum += held[static_cast<std::size_t>(i)].*what;
    return sum / kWindow;
}

int Most(const std::vector<Holdings>& held, int from, int Holdings::*what) {
    int most = 0;
    for (int i = from; i < from + kWindow; ++i)
        most = std::max(most, held[static_cast<std::size_t>(i)].*what);
    return most;
}

TEST(DevicePresenceSoak, ThousandUnplugReplugCycles) {
    // A sanitizer's runtime starts a thread of its own with the first thread the program starts.
    std::thread([] {}).join();
    const int threadsBefore = Now().threads;
    const auto start = std::chrono::steady_clock::now();
    const int startUpRequests = StartUpRequests();
    ASSERT_GT(startUpRequests, 0);
    std::vector<Holdings> held;
    held.reserve(kCycles);
    std::uint64_t frames = 0;
    {
        auto s = std::make_unique<test::PresenceStation>();
        s->SoundOnPass();
        ASSERT_EQ(s->StartUp(), 0);
        ASSERT_TRUE(s->FramesFlow());
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            Cycle(*s, cycle, startUpRequests);
            ASSERT_FALSE(HasFatalFailure()) << "cycle " << cycle;
            held.push_back(Now());
        }
        EXPECT_TRUE(s->station.Acquisition().Running());
        EXPECT_EQ(s->station.Grid().GetVerdict(), "PASS");
        EXPECT_TRUE(s->station.Bridge().isOpen());
        frames = s->station.Step().Frames();
    }
    EXPECT_EQ(Now().threads, threadsBefore);

    const int last = kCycles - kWindow;
    // Threads that ended are joined as they go; a countdown of the last cycle may still be
    // winding down, as it may have been in the first hundred.
    EXPECT_LE(Most(held, last, &Holdings::threads), Most(held, 0, &Holdings::threads));
    EXPECT_LE(Most(held, last, &Holdings::files), Most(held, 0, &Holdings::files));
    EXPECT_LE(Mean(held, last, &Holdings::heapBytes), Mean(held, 0, &Holdings::heapBytes) + kHeapSlack);
#ifndef ZX_SANITIZER_HEAP
    EXPECT_LE(Mean(held, last, &Holdings::residentBytes),
              Mean(held, 0, &Holdings::residentBytes) + kResidentSlack);
#endif

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Holdings& at100 = held[kWindow - 1];
    const Holdings& at1000 = held.back();
    std::cout << "soak: " << kCycles << " cycles in " << seconds << " s, " << frames << " frames; threads "
              << at100.threads << " / " << at1000.threads << ", files " << at100.files << " / "
              << at1000.files << ", heap " << at100.heapBytes << " / " << at1000.heapBytes
              << " bytes, resident " << at100.residentBytes << " / " << at1000.residentBytes
              << " bytes (cycle 100 / 1000); heap mean " << Mean(held, 0, &Holdings::heapBytes)
              << " first hundred, " << Mean(held, last, &Holdings::heapBytes)
              << " last hundred; resident mean " << Mean(held, 0, &Holdings::residentBytes)
              << " first hundred, " << Mean(held, last, &Holdings::residentBytes) << " last hundred\n";
}

}  // namespace
}  // namespace zx
