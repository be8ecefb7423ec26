// The message queue through T44 / T5 and the wait with its handler protocol.

#include "device/controller/ControllerMessages.h"

#include <gtest/gtest.h>

#include <thread>

#include "ControllerFixture.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

using namespace std::chrono_literals;
using test::ControllerRig;

// ReadCount and Read are checked on an empty queue first, giving a count of 0 and kNoMessage. Two
// messages are then queued, and Read must hand back the older T9 one with its report ID in byte 0,
// followed by the payload.
TEST(ControllerMessages, CountReadAndDrain) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    ControllerMessages messages(rig.protocol);
    int count = -1;
    ASSERT_EQ(messages.ReadCount(count), 0);
    EXPECT_EQ(count, 0);
    std::vector<std::uint8_t> message;
    EXPECT_EQ(messages.Read(message), result::kNoMessage);

    const std::array<std::uint8_t, 2> touch{0xC0, 0x11};
    rig.controller->queueMessage(object::T9, 0, touch);
    rig.controller->queueMessage(object::T15, 0, touch);
    ASSERT_EQ(messages.ReadCount(count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(messages.Read(message), 0);
    ASSERT_EQ(message.size(), 9u);  // T5 size − 1
    EXPECT_EQ(message[0], rig.controller->registers().reportId(object::T9));
    EXPECT_EQ(message[1], 0xC0);
    // ReportIdOwner maps byte 0 of a read message back to its object type, which is how a caller
    // tells a T9 message from a T15 one.
    EXPECT_EQ(rig.protocol.ReportIdOwner(message[0]), object::T9);

    rig.controller->queueMessage(object::T9, 0, touch);
    // Drain must leave nothing behind: one message is queued and zero remain pending afterwards.
    ASSERT_EQ(messages.Drain(), 0);
    EXPECT_EQ(rig.controller->pendingMessages(), 0u);
}

// Each case removes or shrinks one object through ObjectsWith. Without T5, Read gives
// kObjectMissing. A one-byte T5 gives kUnexpectedData. Without T44, Read still answers kNoMessage
// while ReadCount gives kObjectMissing.
TEST(ControllerMessages, MissingOrUselessObjectsGiveCodes) {
    struct Case {
        const char* name;
        std::uint8_t type, size;
        int expectedRead, expectedCount;
    };
    for (const Case& c : {Case{"no T5", object::T5, 0, result::kObjectMissing, 0},
                          Case{"T5 of one byte", object::T5, 1, result::kUnexpectedData, 0},
                          Case{"no T44", object::T44, 0, result::kNoMessage, result::kObjectMissing}}) {
        ControllerRig rig({.objects = test::ObjectsWith(c.type, c.size)});
        ASSERT_EQ(rig.Connect(), 0) << c.name;
        ControllerMessages messages(rig.protocol);
        std::vector<std::uint8_t> message;
        EXPECT_EQ(messages.Read(message), c.expectedRead) << c.name;
        int count = 0;
        EXPECT_EQ(messages.ReadCount(count), c.expectedCount) << c.name;
        // The handler would end the wait with 0, so a nonzero result shows that WaitFor reports
        // the broken setup instead of returning the handler's value.
        EXPECT_NE(messages.WaitFor(200ms, [](auto) { return 0; }), 0) << c.name;
    }
}

// A handler result of kKeepWaiting keeps the wait going, and any other value ends it and becomes
// WaitFor's result. Here both T9 messages are passed on, and the T25 message returns 77.
TEST(ControllerMessages, WaitFollowsTheHandler) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    ControllerMessages messages(rig.protocol);
    const std::uint8_t t9 = rig.controller->registers().reportId(object::T9);
    const std::uint8_t t25 = rig.controller->registers().reportId(object::T25);
    const std::array<std::uint8_t, 1> payload{0x42};
    rig.controller->queueMessage(object::T9, 0, payload);
    rig.controller->queueMessage(object::T9, 0, payload);
    rig.controller->queueMessage(object::T25, 0, payload);
    std::vector<std::uint8_t> seen;
    const int rc = messages.WaitFor(2s, [&](std::span<const std::uint8_t> message) {
        seen.push_back(message[0]);
        return message[0] == t25 ? 77 : result::kKeepWaiting;
    });
    EXPECT_EQ(rc, 77);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{t9, t9, t25}));

    // A message arriving later is still picked up by the 20 ms poll.
    std::thread late([&] {
        // The queue is empty when WaitFor starts, so only a poll made after the 60 ms sleep can
        // find this message.
        std::this_thread::sleep_for(60ms);
        rig.controller->queueMessage(object::T25, 0, payload);
    });
    EXPECT_EQ(messages.WaitFor(2s, [&](auto message) { return message[0] == t25 ? 0 : result::kKeepWaiting; }), 0);
    // The thread is joined before the rig goes out of scope, because it still uses the controller.
    late.join();
}

// With a handler that always asks to keep waiting, the wait ends only by kTimeout or, once
// SetMessageWaitStop(true) has been called from another thread, with 0.
TEST(ControllerMessages, WaitEndsOnTimeOrStop) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    ControllerMessages messages(rig.protocol);
    int calls = 0;
    const auto keepWaiting = [&](auto) {
        ++calls;
        return result::kKeepWaiting;
    };
    const std::array<std::uint8_t, 1> payload{0x42};
    rig.controller->queueMessage(object::T9, 0, payload);
    EXPECT_EQ(messages.WaitFor(100ms, keepWaiting), result::kTimeout);
    // Only the one queued message reaches the handler during the 100 ms, so polls that find no
    // message do not call it.
    EXPECT_EQ(calls, 1);

    std::thread stopper([] {
        std::this_thread::sleep_for(50ms);
        // The stop flag is global rather than tied to this ControllerMessages object, and it is
        // set here while the wait below is already running.
        SetMessageWaitStop(true);
    });
    EXPECT_EQ(messages.WaitFor(10s, keepWaiting), 0);
    stopper.join();
    EXPECT_EQ(messages.WaitFor(10s, keepWaiting), 0);  // stays set until cleared
    // The flag must be cleared by hand before a later wait can time out normally again.
    SetMessageWaitStop(false);
    EXPECT_EQ(messages.WaitFor(50ms, keepWaiting), result::kTimeout);
}

// Once the controller is gone, the wait returns the transport's kNoDevice instead of running to
// its 10 s limit. After Close, the protocol has no controller object left and the wait returns
// kObjectMissing.
TEST(ControllerMessages, ALostLinkEndsTheWaitWithItsError) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    ControllerMessages messages(rig.protocol);
    rig.controller->setPresent(false);
    EXPECT_EQ(messages.WaitFor(10s, [](auto) { return result::kKeepWaiting; }), usb_error::kNoDevice);
    rig.transport.Close();  // the controller object goes with the link
    EXPECT_EQ(messages.WaitFor(10s, [](auto) { return result::kKeepWaiting; }), result::kObjectMissing);
}

}  // namespace
}  // namespace zx
