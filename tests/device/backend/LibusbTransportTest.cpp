// The controller transport through the real libusb, against the virtual controller behind a
// umockdev usbfs node.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "UsbfsEmulator.h"
#include "device/backend/LibusbBackend.h"
#include "device/controller/UsbTransport.h"
#include "sim/VirtualController.h"

namespace zx {
namespace {

using namespace std::chrono_literals;

class CountingListener : public TransportListener {
public:
    void onStreamPacket(int, int) override { ++packets; }
    void onLinkError(int) override { ++errors; }
    std::atomic<int> packets{0};
    std::atomic<int> errors{0};
};

class EmulatedController : public ::testing::Test {
protected:
    EmulatedController() { controller->setReportInterval(0us); }

    std::shared_ptr<sim::VirtualController> controller = std::make_shared<sim::VirtualController>();
    test::UsbfsEmulator emulator{controller};  // before libusb is first used
    LibusbBackend backend;
};

class LibusbTransportTest : public EmulatedController {
protected:
    CountingListener listener;
    UsbTransport transport{backend, &listener};
};

TEST_F(LibusbTransportTest, OpensByIdsChecksStringsAndClaims) {
    ASSERT_EQ(transport.Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    EXPECT_TRUE(transport.IsLinked());
    EXPECT_EQ(transport.Ep0PacketSize(), 64);
    transport.Close();
    EXPECT_EQ(transport.Open(0x03EB, 0x212C, "Atmel", "Other product"), UsbTransport::kWrongProduct);
    EXPECT_EQ(transport.Open(0x03EB, 0x1234, "Atmel", "Atmel maXTouch Control"), UsbTransport::kNoHandle);
}

TEST_F(LibusbTransportTest, RequestGetsItsAnswer) {
    ASSERT_EQ(transport.Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    const std::array<std::uint8_t, 6> read{0x01, 0x51, 0x02, 7, 0x00, 0x00};
    UsbTransport::Report answer{};
    ASSERT_EQ(transport.Request(read, &answer, false), 0);
    EXPECT_EQ(answer[1], 0x00);
    EXPECT_EQ(answer[3], 0xA2);  // family
    EXPECT_EQ(answer[7], 32);    // matrix X
    EXPECT_EQ(answer[8], 52);    // matrix Y
}

TEST_F(LibusbTransportTest, StreamsOneWholeFrame) {
    controller->panel().setPattern([](int x, int y) { return static_cast<std::uint16_t>(x * 52 + y); });
    ASSERT_EQ(transport.Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    transport.ResetFrameReady();
    const std::array<std::uint8_t, 2> start{0x01, 0xE1};
    ASSERT_EQ(transport.Request(start, nullptr, true), 0);
    ASSERT_TRUE(transport.WaitFrameReady(10000ms));  // usbfs emulation polls; allow for a loaded machine
    std::array<std::uint8_t, UsbTransport::kFrameBytes> frame{};
    ASSERT_EQ(transport.CopyFrame(frame), frame.size());
    for (std::size_t i = 0; i < 1664; ++i) {
        ASSERT_EQ(frame[2 * i] | (frame[2 * i + 1] << 8), static_cast<int>(i)) << "element " << i;
    }
    EXPECT_EQ(listener.packets, 56);
    EXPECT_EQ(emulator.outReports(), 2);  // start, and the end-of-stream sent from the callback
    EXPECT_EQ(listener.errors, 0);
}

// libusb runs a completion on whichever thread handles its events; with no receive loop, that
// is a thread waiting in its own synchronous transfer. The IN handler then runs inside that
// transfer, and the report it sends (the end of the frame stream) must still go out.
TEST_F(EmulatedController, InHandlerSendsWhileRunningInsideAnotherThreadsTransfer) {
    const std::shared_ptr<UsbDeviceHandle> handle = backend.open(0x03EB, 0x212C);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->claimInterface(1), 0);
    UsbDeviceHandle* raw = handle.get();  // the handler lives in the handle: no owning capture
    std::vector<std::thread::id> handlerThreads;
    std::vector<int> endResults;
    bool endAnswered = false;
    auto handler = [&, raw](UsbTransferStatus status, std::span<const std::uint8_t> report) {
        if (status != UsbTransferStatus::Completed) return;
        handlerThreads.push_back(std::this_thread::get_id());
        if (report[0] == 0x01 && report[1] == 0xE1) {
            const std::array<std::uint8_t, 64> endStream{0x01, 0xE2};
            int sent = 0;
            endResults.push_back(raw->interruptOut(sim::kControllerOutEndpoint, endStream, sent, 200));
        }
        if (report[0] == 0x01 && report[1] == 0xE2) endAnswered = true;
        raw->resubmitInterruptIn();
    };
    ASSERT_EQ(handle->submitInterruptIn(sim::kControllerInEndpoint, 64, handler), 0);

    const std::array<std::uint8_t, 64> startStream{0x01, 0xE1};
    int sent = 0;
    ASSERT_EQ(handle->interruptOut(sim::kControllerOutEndpoint, startStream, sent, 1000), 0);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!endAnswered && std::chrono::steady_clock::now() < end) handle->handleEvents(50ms);

    ASSERT_FALSE(handlerThreads.empty());
    EXPECT_EQ(handlerThreads.front(), std::this_thread::get_id());  // ran inside interruptOut
    EXPECT_EQ(endResults, std::vector<int>{0});
    EXPECT_EQ(emulator.outReports(), 2);
    EXPECT_TRUE(endAnswered);
}

TEST_F(LibusbTransportTest, UnplugIsALinkError) {
    ASSERT_EQ(transport.Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
    controller->setPresent(false);
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (transport.IsReceiving() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(transport.IsReceiving());
    EXPECT_EQ(listener.errors, 1);
}

}  // namespace
}  // namespace zx
