// Memory access and the information block against the virtual controller.

#include "device/controller/ObjectProtocol.h"

#include <gtest/gtest.h>

#include <numeric>

#include "ControllerFixture.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

using test::ControllerRig;

// Connect has already read the information block. Family 0xA2, version text "2.0.AB" and
// diagnostic address 0x160 are the default virtual controller's values.
TEST(ObjectProtocol, ReadsTheDefaultControllerAndFeedsTheMatrixSize) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    const auto device = rig.protocol.Device();
    ASSERT_TRUE(device && device->Loaded());
    EXPECT_EQ(device->Family(), 0xA2);
    EXPECT_EQ(device->VersionText(), "2.0.AB");
    EXPECT_EQ(device->DiagnosticAddress(), 0x160);
    // The object table the host sees is the one the controller laid out.
    for (const sim::ObjectSpec& laidOut : rig.controller->registers().objects()) {
        EXPECT_EQ(rig.protocol.ObjectAddress(laidOut.type), laidOut.address) << "T" << int(laidOut.type);
        EXPECT_EQ(rig.protocol.ObjectSize(laidOut.type), laidOut.size) << "T" << int(laidOut.type);
        EXPECT_EQ(rig.protocol.ObjectInstances(laidOut.type), laidOut.instances) << "T" << int(laidOut.type);
        // Only objects that have report IDs can own one, so the owner lookup is checked just for
        // those.
        if (laidOut.reportIds > 0) {
            EXPECT_EQ(rig.protocol.ReportIdOwner(rig.controller->registers().reportId(laidOut.type)), laidOut.type);
        }
    }
    // The diagnostic address is T6's address plus the kT6Diagnostic offset.
    EXPECT_EQ(rig.Address(object::T6) + object::kT6Diagnostic, 0x160);
    // The transport keeps X × Y × 2 bytes of each frame.
    rig.controller->panel().setPattern([](int, int) { return std::uint16_t{0x0102}; });
    std::array<std::uint8_t, UsbTransport::kFrameBytes> frame{};
    // The ready flag is reset first so that an earlier frame cannot satisfy the wait below.
    rig.transport.ResetFrameReady();
    const std::array<std::uint8_t, 2> start{0x01, 0xE1};
    ASSERT_EQ(rig.transport.Request(start, nullptr, true), 0);
    ASSERT_TRUE(rig.transport.WaitFrameReady(std::chrono::milliseconds(1000)));
    // The default matrix from the information block is 32 × 52, so CopyFrame returns 32 × 52 × 2 =
    // 3328 bytes.
    EXPECT_EQ(rig.transport.CopyFrame(frame), 32u * 52u * 2u);
}

// Before the link is open, ReadInformationBlock returns the transport's kNoHandle. Close drops the
// protocol's device object, so lookups such as ObjectAddress answer 0. Reopening creates a fresh,
// unloaded object.
TEST(ObjectProtocol, ControllerObjectLivesFromOpenToClose) {
    ControllerRig rig;
    EXPECT_EQ(rig.protocol.ReadInformationBlock(), UsbTransport::kNoHandle);
    ASSERT_EQ(rig.Connect(), 0);
    const auto kept = rig.protocol.Device();
    rig.transport.Close();
    EXPECT_EQ(rig.protocol.Device(), nullptr);
    EXPECT_EQ(rig.protocol.ObjectAddress(object::T6), 0);
    EXPECT_TRUE(kept->Loaded());  // a caller's copy survives the close
    ASSERT_EQ(rig.Open(), 0);
    ASSERT_NE(rig.protocol.Device(), nullptr);
    EXPECT_FALSE(rig.protocol.Device()->Loaded());  // a new, empty object until read again
}

// A checksum mismatch is reported as kCrcMismatch, but the table stays loaded and usable. Stored
// and computed CRC differ, T9 keeps its address and can be read, and the frame size still comes
// from the matrix.
TEST(ObjectProtocol, CorruptChecksumIsReportedAndTheTableKept) {
    ControllerRig rig;
    rig.controller->registers().corruptCrc();
    ASSERT_EQ(rig.Open(), 0);
    EXPECT_EQ(rig.protocol.ReadInformationBlock(), result::kCrcMismatch);
    ASSERT_TRUE(rig.protocol.Device()->Loaded());
    EXPECT_NE(rig.protocol.Device()->StoredCrc(), rig.protocol.Device()->ComputedCrc());
    EXPECT_EQ(rig.protocol.ObjectAddress(object::T9), rig.Address(object::T9));
    std::array<std::uint8_t, 5> touch{};
    ASSERT_EQ(rig.protocol.ReadObject(object::T9, 0, 0, touch), 0);
    // The transport knows the matrix: frames can be taken.
    rig.transport.ResetFrameReady();
    const std::array<std::uint8_t, 2> start{0x01, 0xE1};
    ASSERT_EQ(rig.transport.Request(start, nullptr, true), 0);
    ASSERT_TRUE(rig.transport.WaitFrameReady(std::chrono::milliseconds(1000)));
    std::array<std::uint8_t, UsbTransport::kFrameBytes> frame{};
    EXPECT_EQ(rig.transport.CopyFrame(frame), 32u * 52u * 2u);
}

// Each ep0 packet size gives a chunk of ep0 − 6 bytes: 2, 10 and 58. A 64-byte write therefore
// takes 32, 7 and 2 memory writes, each placed at T38 + i × chunk. The last one is shorter, for
// example 64 − 60 = 4 bytes for ep0 16.
TEST(ObjectProtocol, ChunksFollowEndpointZerosPacketSize) {
    for (const std::uint8_t ep0 : {8, 16, 64}) {
        ControllerRig rig;
        rig.controller->setEp0PacketSize(ep0);
        ASSERT_EQ(rig.Connect(), 0) << "ep0 " << int(ep0);  // a 118-byte block in small chunks
        const std::size_t chunk = ep0 - 6u;
        EXPECT_EQ(rig.protocol.ChunkSize(), chunk);

        std::vector<std::uint8_t> data(64);
        std::iota(data.begin(), data.end(), std::uint8_t{1});
        const std::uint16_t t38 = rig.Address(object::T38);
        ASSERT_EQ(rig.protocol.WriteMemory(t38, data), 0);
        const auto writes = rig.controller->memoryWrites();
        // This is the rounded-up division, (64 + 10 − 1) / 10 = 7 for a 10-byte chunk.
        ASSERT_EQ(writes.size(), (data.size() + chunk - 1) / chunk) << "ep0 " << int(ep0);
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].address, t38 + i * chunk);
            EXPECT_EQ(writes[i].data.size(), std::min(chunk, data.size() - i * chunk));
        }
        // Both the controller's memory and a ReadMemory in the same chunking must give back the
        // written bytes.
        EXPECT_EQ(rig.Memory(t38, data.size()), data);
        std::vector<std::uint8_t> back(data.size());
        ASSERT_EQ(rig.protocol.ReadMemory(t38, back), 0);
        EXPECT_EQ(back, data);
    }
}

// A packet size of 6 leaves no room for data, so ChunkSize reports 0 and reading the block fails
// with kBadAnswer.
TEST(ObjectProtocol, TooSmallAnEndpointZeroFailsCleanly) {
    ControllerRig rig;
    rig.controller->setEp0PacketSize(6);
    ASSERT_EQ(rig.Open(), 0);
    EXPECT_EQ(rig.protocol.ChunkSize(), 0u);
    EXPECT_EQ(rig.protocol.ReadInformationBlock(), result::kBadAnswer);
}

// replaceNextAnswer swaps in the status byte of the next answer. A read succeeds only with 0x00
// and a write only with 0x04. Any other status, including the one meant for the other direction,
// gives kBadAnswer.
TEST(ObjectProtocol, AnswerStatusDecides) {
    struct Case {
        const char* name;
        bool write;
        std::uint8_t status;
        int expected;
    };
    for (const Case& c : {Case{"read ok", false, 0x00, 0}, Case{"read refused", false, 0x02, result::kBadAnswer},
                          Case{"read answered as a write", false, 0x04, result::kBadAnswer},
                          Case{"write ok", true, 0x04, 0}, Case{"write refused", true, 0x02, result::kBadAnswer},
                          Case{"write answered as a read", true, 0x00, result::kBadAnswer}}) {
        ControllerRig rig;
        ASSERT_EQ(rig.Connect(), 0);
        rig.controller->replaceNextAnswer(sim::UsbReport{0x01, c.status});
        std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
        const std::uint16_t at = rig.Address(object::T38);
        const int rc = c.write ? rig.protocol.WriteMemory(at, bytes) : rig.protocol.ReadMemory(at, bytes);
        EXPECT_EQ(rc, c.expected) << c.name;
    }
}

// With the third argument true, WriteMemory does not wait for an answer. A swallowed answer
// therefore does not fail the write, and the byte still reaches memory.
TEST(ObjectProtocol, NoWaitWriteSkipsTheAnswer) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    rig.controller->swallowNextAnswer();
    const std::array<std::uint8_t, 1> value{0x5A};
    EXPECT_EQ(rig.protocol.WriteMemory(rig.Address(object::T38), value, true), 0);
    EXPECT_EQ(rig.Memory(rig.Address(object::T38), 1)[0], 0x5A);
}

TEST(ObjectProtocol, TransportErrorsPassThrough) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    std::array<std::uint8_t, 4> bytes{};
    rig.controller->swallowNextAnswer();
    // A swallowed answer surfaces as the transport's own kTimeout rather than a protocol code.
    EXPECT_EQ(rig.protocol.ReadMemory(0, bytes), UsbTransport::kTimeout);
    EXPECT_EQ(rig.protocol.ReadMemory(0xFFFE, bytes), result::kBadArgument);  // leaves the address space
    rig.transport.Close();
    // After Close, the transport's kNoHandle is passed through unchanged.
    EXPECT_EQ(rig.protocol.ReadMemory(0, bytes), UsbTransport::kNoHandle);
}

// A 2-byte read at offset 2 fits but one at offset 3 does not, so the default T7 instance is 4
// bytes. T7 instance 1 and T100 are absent, which gives kObjectMissing.
TEST(ObjectProtocol, ObjectAccessStaysInsideTheInstance) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    std::array<std::uint8_t, 2> two{};
    EXPECT_EQ(rig.protocol.ReadObject(object::T7, 0, 2, two), 0);
    EXPECT_EQ(rig.protocol.ReadObject(object::T7, 0, 3, two), result::kBadArgument);
    EXPECT_EQ(rig.protocol.WriteObject(object::T7, 1, 0, two), result::kObjectMissing);
    EXPECT_EQ(rig.protocol.WriteObject(object::T100, 0, 0, two), result::kObjectMissing);
}

TEST(ObjectProtocol, AnObjectCountTheMemoryCannotHoldIsABadAnswer) {
    ControllerRig rig;
    rig.controller->registers().setByte(6, 255);  // 1540 bytes announced, fewer exist
    ASSERT_EQ(rig.Open(), 0);
    // The oversized object count is refused as kBadAnswer, and the device object is left unloaded
    // rather than holding a partial table.
    EXPECT_EQ(rig.protocol.ReadInformationBlock(), result::kBadAnswer);
    EXPECT_FALSE(rig.protocol.Device()->Loaded());
}

}  // namespace
}  // namespace zx
