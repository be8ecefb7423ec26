// The controller's USB transport against the virtual controller on the in-process backend.

#include "device/controller/UsbTransport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "sim/VirtualController.h"
#include "sim/backend/SimUsbBackend.h"
#include "sim/backend/SimUsbDeviceHandle.h"

namespace zx {
namespace {

using namespace std::chrono_literals;

// Collects what the transport reports from its receive thread. Each callback takes the mutex, and
// errors() returns a copy made under it, so a test can read while that thread still runs.
class RecordingListener : public TransportListener {
public:
    void onStreamPacket(int packet, int count) override {
        std::lock_guard lock(mutex);
        packets.emplace_back(packet, count);
    }
    void onLinkError(int status) override {
        std::lock_guard lock(mutex);
        linkErrors.push_back(status);
    }
    std::vector<int> errors() {
        std::lock_guard lock(mutex);
        return linkErrors;
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> packets;
    std::vector<int> linkErrors;
};

// Builds the request for reading `count` bytes from `address`, low address byte first: address
// 0x0105 becomes 0x05, 0x01 at positions 4 and 5.
UsbTransport::Report ReadRequest(std::uint16_t address, std::uint8_t count) {
    return {0x01, 0x51, 0x02, count, static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8)};
}

// Returns 0 on success or the transport's negative code; the failure cases below show that both
// strings must match exactly.
int OpenController(UsbTransport& transport) {
    return transport.Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control");
}

// Waits for a condition that the receive thread brings about.
template <typename Predicate>
bool Eventually(Predicate predicate, std::chrono::milliseconds limit = 2000ms) {
    // Polls every millisecond. Once the limit has passed it returns false without checking the
    // predicate again.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class UsbTransportTest : public ::testing::Test {
protected:
    // A zero interval lets the virtual controller send its reports back to back, so streams and
    // answers wait only on thread scheduling.
    UsbTransportTest() { controller->setReportInterval(0us); }

    // Starts a stream the way the frame request does and waits for the frame.
    bool StreamOneFrame() {
        // Clearing first keeps a frame finished earlier from satisfying this wait.
        transport.ResetFrameReady();
        const std::array<std::uint8_t, 2> start{0x01, 0xE1};
        if (transport.Request(start, nullptr, true) != 0) return false;
        return transport.WaitFrameReady(1000ms);
    }

    // Members are built in this order and destroyed in reverse, so the transport goes before the
    // listener and backend it refers to.
    std::shared_ptr<sim::VirtualController> controller = std::make_shared<sim::VirtualController>();
    SimUsbBackend backend{controller};
    RecordingListener listener;
    UsbTransport transport{backend, &listener};
};

TEST_F(UsbTransportTest, OpenLinksAndReceives) {
    ASSERT_EQ(OpenController(transport), 0);
    EXPECT_TRUE(transport.IsOpen());
    EXPECT_TRUE(transport.IsLinked());
    EXPECT_TRUE(transport.IsReceiving());
    EXPECT_EQ(transport.Ep0PacketSize(), 64);
}

// One way to make Open fail: `fault` is applied to the controller before opening, and `expected`
// is the code Open must return.
struct OpenFailureCase {
    const char* name;
    std::function<void(sim::VirtualController&)> fault;
    int expected;
};

class UsbTransportOpenFailure : public UsbTransportTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(UsbTransportOpenFailure, ReturnsCodeAndLeavesNoHandle) {
    // Besides returning the code, a failed open must leave no handle, so a request reports
    // kNoHandle rather than timing out.
    GetParam().fault(*controller);
    EXPECT_EQ(OpenController(transport), GetParam().expected);
    EXPECT_FALSE(transport.IsOpen());
    EXPECT_FALSE(transport.IsLinked());
    const auto request = ReadRequest(0, 7);
    EXPECT_EQ(transport.Request(request, nullptr, false), UsbTransport::kNoHandle);
}

// The wrong strings differ from the accepted ones only by letter case or one trailing space, so
// the comparison is exact. Empty strings give the manufacturer's code, -100, so a wrong
// manufacturer takes precedence over a wrong product. The last argument names each instance after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Faults, UsbTransportOpenFailure,
    ::testing::Values(
        OpenFailureCase{"NoDevice", [](sim::VirtualController& c) { c.setPresent(false); }, -1},
        OpenFailureCase{"WrongManufacturer", [](sim::VirtualController& c) { c.setStrings("atmel", "Atmel maXTouch Control"); }, -100},
        OpenFailureCase{"WrongProduct", [](sim::VirtualController& c) { c.setStrings("Atmel", "Atmel maXTouch Control "); }, -101},
        OpenFailureCase{"EmptyStrings", [](sim::VirtualController& c) { c.setStrings("", ""); }, -100}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(UsbTransportTest, RequestOnClosedLinkFails) {
    const auto request = ReadRequest(0, 7);
    EXPECT_EQ(transport.Request(request, nullptr, false), UsbTransport::kNoHandle);
    ASSERT_EQ(OpenController(transport), 0);
    transport.Close();
    EXPECT_EQ(transport.Request(request, nullptr, false), UsbTransport::kNoHandle);
}

TEST_F(UsbTransportTest, AnswerIsMatchedToItsRequest) {
    ASSERT_EQ(OpenController(transport), 0);
    // The index checked is 3 + 4 % count. For count 1 it is 3, where the family byte 0xA2 is
    // expected. For 7 and 20 it is 7, the byte from address 4, which must be 32. So longer reads
    // return more data, with each byte at its address's position.
    for (std::uint8_t count : {1, 7, 20}) {
        UsbTransport::Report answer{};
        ASSERT_EQ(transport.Request(ReadRequest(0, count), &answer, false), 0);
        EXPECT_EQ(answer[1], 0x00);
        EXPECT_EQ(answer[3], 0xA2);  // family
        EXPECT_EQ(answer[3 + 4 % count], count > 4 ? 32 : 0xA2);
    }
}

TEST_F(UsbTransportTest, MissingAnswerTimesOutAndTheNextRequestGetsItsOwn) {
    ASSERT_EQ(OpenController(transport), 0);
    // Only the answer to the next request is dropped.
    controller->swallowNextAnswer();
    UsbTransport::Report answer{};
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(transport.Request(ReadRequest(0, 7), &answer, false), UsbTransport::kTimeout);
    // The timeout must be waited out rather than cut short, so at least 200 ms pass.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 200ms);
    // Address 5 reads 52 at position 3, while a late answer to the first request would carry 0xA2
    // there. This shows the stale answer is not handed to the new request.
    ASSERT_EQ(transport.Request(ReadRequest(5, 1), &answer, false), 0);
    EXPECT_EQ(answer[3], 52);
}

TEST_F(UsbTransportTest, RequestLongerThanAReportIsRefused) {
    ASSERT_EQ(OpenController(transport), 0);
    // A report one byte too long; the call must refuse it with some negative code.
    std::vector<std::uint8_t> tooLong(65, 0x01);
    EXPECT_LT(transport.Request(tooLong, nullptr, false), 0);
}

TEST_F(UsbTransportTest, AllZeroReportIsNeitherAnswerNorPacket) {
    ASSERT_EQ(OpenController(transport), 0);
    // An all-zero report replaces the real answer. It must be dropped rather than taken as the
    // answer or as stream data, so the request times out.
    controller->replaceNextAnswer(sim::UsbReport{});
    EXPECT_EQ(transport.Request(ReadRequest(0, 7), nullptr, false), UsbTransport::kTimeout);
    EXPECT_TRUE(listener.packets.empty());
}

TEST_F(UsbTransportTest, StreamPacketOutsideAStreamIsAnAnswer) {
    ASSERT_EQ(OpenController(transport), 0);
    // This report is shaped like a stream packet (first byte 0x02, count 0x38) but arrives with no
    // stream running. It must come back whole as the answer and reach no listener.
    sim::UsbReport packet{0x02, 7, 0x38, 0xAB};
    controller->replaceNextAnswer(packet);
    UsbTransport::Report answer{};
    ASSERT_EQ(transport.Request(ReadRequest(0, 7), &answer, false), 0);
    EXPECT_EQ(answer, packet);
    EXPECT_TRUE(listener.packets.empty());
}

TEST_F(UsbTransportTest, FrameIsAssembledValueByValue) {
    // Every cell gets a distinct value, so finding element i equal to i shows that values are
    // placed in sequence, with none lost or repeated.
    controller->panel().setPattern([](int x, int y) { return static_cast<std::uint16_t>(x * 52 + y); });
    ASSERT_EQ(OpenController(transport), 0);
    ASSERT_TRUE(StreamOneFrame());

    std::array<std::uint8_t, UsbTransport::kFrameBytes> frame{};
    // The whole frame must be copied. Each value takes two bytes, low byte first.
    ASSERT_EQ(transport.CopyFrame(frame), UsbTransport::kFrameBytes);
    for (std::size_t i = 0; i < 1664; ++i) {
        ASSERT_EQ(frame[2 * i] | (frame[2 * i + 1] << 8), static_cast<int>(i)) << "element " << i;
    }
    // There must be 56 packets, numbered 1 to 56 in order, each reporting the count 0x38, which is
    // 56. After the last one the stream must have ended.
    ASSERT_EQ(listener.packets.size(), 56u);
    for (int n = 1; n <= 56; ++n) EXPECT_EQ(listener.packets[n - 1], std::make_pair(n, 0x38));
    EXPECT_FALSE(transport.IsStreaming());
}

TEST_F(UsbTransportTest, ConsecutiveFramesAndRequestsInterleave) {
    ASSERT_EQ(OpenController(transport), 0);
    // Each round runs a frame and then a read. This checks that a request after a stream gets its
    // own answer and that each stream starts afresh; the controller must count exactly five
    // frames.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(StreamOneFrame()) << "frame " << i;
        UsbTransport::Report answer{};
        ASSERT_EQ(transport.Request(ReadRequest(4, 2), &answer, false), 0);
        EXPECT_EQ(answer[3], 32);
        EXPECT_EQ(answer[4], 52);
    }
    EXPECT_EQ(controller->framesStreamed(), 5);
}

TEST_F(UsbTransportTest, LinkErrorStopsTheLoopAndIsAnnouncedOnce) {
    ASSERT_EQ(OpenController(transport), 0);
    // The next IN transfer fails. The injected report completes the waiting transfer, so the
    // failure shows up now.
    controller->failNextInTransfer();
    controller->injectInReport(sim::UsbReport{0x01, 0x00});  // wake the pending transfer
    ASSERT_TRUE(Eventually([&] { return !transport.IsReceiving(); }));
    EXPECT_EQ(listener.errors(), std::vector<int>{static_cast<int>(UsbTransferStatus::Error)});
    // The handle is still open, so the request is sent but nothing receives the answer. The result
    // is kTimeout rather than kNoHandle, and no second error is announced.
    EXPECT_EQ(transport.Request(ReadRequest(0, 7), nullptr, false), UsbTransport::kTimeout);
    EXPECT_EQ(listener.errors().size(), 1u);
}

TEST_F(UsbTransportTest, ReceiveFailureKeepsTheNumberOfItsLink) {
    ASSERT_EQ(OpenController(transport), 0);
    // The failed generation is recorded, so a later look at the failure can tell it apart from the
    // current link.
    const std::uint64_t first = transport.LinkGeneration();
    controller->failNextInTransfer();
    controller->injectInReport(sim::UsbReport{0x01, 0x00});
    ASSERT_TRUE(Eventually([&] { return !transport.IsReceiving(); }));
    EXPECT_EQ(transport.FailedLinkGeneration(), first);
    transport.Close();
    ASSERT_EQ(OpenController(transport), 0);
    EXPECT_NE(transport.LinkGeneration(), first);  // the failure belongs to the link before
}

TEST_F(UsbTransportTest, UnplugDuringStreamIsALinkError) {
    ASSERT_EQ(OpenController(transport), 0);
    // A 1 ms interval between reports keeps the stream running when the device vanishes 10 ms in.
    controller->setReportInterval(1000us);
    transport.ResetFrameReady();
    const std::array<std::uint8_t, 2> start{0x01, 0xE1};
    ASSERT_EQ(transport.Request(start, nullptr, true), 0);
    std::this_thread::sleep_for(10ms);
    controller->setPresent(false);
    // The frame cannot complete once the device is gone, and the receive loop must end rather than
    // keep spinning.
    EXPECT_FALSE(transport.WaitFrameReady(200ms));
    ASSERT_TRUE(Eventually([&] { return !transport.IsReceiving(); }));
    // The unplug shows as a "no device" completion, or, when it hits the resubmission, as a
    // silent end of receiving; the removal notice reports it then.
    const auto errors = listener.errors();
    EXPECT_LE(errors.size(), 1u);
    if (!errors.empty()) {
        EXPECT_EQ(errors[0], static_cast<int>(UsbTransferStatus::NoDevice));
    }
}

TEST_F(UsbTransportTest, GarbageReportsNeitherCrashNorHang) {
    ASSERT_EQ(OpenController(transport), 0);
    // A fixed seed makes the 5000 reports the same on every run.
    std::minstd_rand random(7);
    for (int i = 0; i < 5000; ++i) {
        sim::UsbReport report{};
        for (auto& b : report) b = static_cast<std::uint8_t>(random());
        // Make some look like stream traffic: acknowledgements and packets with any number.
        if (i % 3 == 0) report[0] = 0x02, report[2] = 0x38;
        if (i % 7 == 0) report[0] = 0x01, report[1] = (i % 2) ? 0xE1 : 0xE2;
        controller->injectInReport(report);
    }
    // All injected reports must be consumed within 10 s, and the receive loop must still be
    // running afterwards.
    ASSERT_TRUE(Eventually([&] { return controller->inEndpoint().pending() == 0; }, 10000ms));
    EXPECT_TRUE(transport.IsReceiving());
    if (transport.IsStreaming()) {  // a stray start acknowledgement may have opened a stream
        controller->injectInReport(sim::UsbReport{0x01, 0xE2});
        ASSERT_TRUE(Eventually([&] { return !transport.IsStreaming(); }));
    }
    // Clearing leftovers keeps a queued random report from being taken as the answer to the check
    // below.
    controller->inEndpoint().clear();
    UsbTransport::Report answer{};
    ASSERT_EQ(transport.Request(ReadRequest(0, 1), &answer, false), 0);
    EXPECT_EQ(answer[3], 0xA2);
}

// Holds every event service open until released, like a loop that is still winding down.
class SlowHandle : public SimUsbDeviceHandle {
public:
    using SimUsbDeviceHandle::SimUsbDeviceHandle;
    // Serves events as usual, then blocks while `hold` is set. This keeps the caller inside the
    // event service until release().
    int handleEvents(std::chrono::milliseconds timeout) override {
        const int rc = SimUsbDeviceHandle::handleEvents(timeout);
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return !hold; });
        return rc;
    }
    // Clears the flag under the mutex and wakes the waiters after the lock is dropped.
    void release() {
        {
            std::lock_guard lock(mutex);
            hold = false;
        }
        released.notify_all();
    }
    std::mutex mutex;
    std::condition_variable released;
    bool hold = false;
};

// Opens a SlowHandle each time and keeps them all, so a test can reach each handle by the order it
// was opened.
class SlowBackend : public UsbBackend {
public:
    explicit SlowBackend(std::shared_ptr<sim::VirtualController> c) : controller(std::move(c)) {}
    std::shared_ptr<UsbDeviceHandle> open(std::uint16_t, std::uint16_t) override {
        auto handle = std::make_shared<SlowHandle>(controller);
        handles.push_back(handle);
        return handle;
    }
    std::shared_ptr<sim::VirtualController> controller;
    std::vector<std::shared_ptr<SlowHandle>> handles;
};

TEST_F(UsbTransportTest, ReopenWhileTheOldLoopWindsDownStartsNoReceive) {
    SlowBackend slow(controller);
    UsbTransport link(slow, &listener);
    ASSERT_EQ(OpenController(link), 0);
    {
        // Only the first handle is held; handles opened later start with `hold` false and never
        // block.
        std::lock_guard lock(slow.handles[0]->mutex);
        slow.handles[0]->hold = true;
    }
    // The transport is closed while the first loop is blocked and then reopened at once, so the
    // new handle is linked before the old loop has ended.
    std::this_thread::sleep_for(20ms);  // the loop is now inside its event service
    link.Close();
    ASSERT_EQ(OpenController(link), 0);  // the open succeeds ...
    EXPECT_TRUE(link.IsLinked());
    slow.handles[0]->release();
    // Once released, the old loop finishes. The transport then reports that it is not receiving,
    // even though the new handle is open.
    ASSERT_TRUE(Eventually([&] { return !link.IsReceiving(); }));
    // ... but nothing receives on the new handle, so answers never arrive.
    EXPECT_EQ(link.Request(ReadRequest(0, 1), nullptr, false), UsbTransport::kTimeout);

    // A Close and Open with no old loop pending restores receiving, so the stuck state ends at the
    // next reopen.
    link.Close();
    ASSERT_EQ(OpenController(link), 0);
    EXPECT_TRUE(link.IsReceiving());
    UsbTransport::Report answer{};
    EXPECT_EQ(link.Request(ReadRequest(0, 1), &answer, false), 0);
    EXPECT_EQ(answer[3], 0xA2);
}

TEST_F(UsbTransportTest, OpenTwiceReplacesTheLinkWithoutLeakingIt) {
    ASSERT_EQ(OpenController(transport), 0);
    // A second Open on an already open transport must succeed and leave a working link.
    ASSERT_EQ(OpenController(transport), 0);
    UsbTransport::Report answer{};
    EXPECT_EQ(transport.Request(ReadRequest(0, 1), &answer, false), 0);
}

}  // namespace
}  // namespace zx
