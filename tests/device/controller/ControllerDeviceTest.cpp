// The information block as the controller object takes it: checksum, object table, report IDs.

#include "device/controller/ControllerDevice.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/controller/Crc24.h"
#include "device/controller/ProtocolResult.h"

namespace zx {
namespace {

// A second, deliberately plain computation: collect the words first, then fold them in with
// a 32-bit register. Only bit 24 triggers the polynomial, which does not clear it, so higher
// bits build up until they leave the register; only the low 24 bits count at the end.
std::uint32_t NaiveCrc24(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint64_t> words;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        words.push_back(bytes[i] + (i + 1 < bytes.size() ? 256u * bytes[i + 1] : 0u));
    }
    std::uint64_t crc = 0;
    for (const std::uint64_t word : words) {
        crc = (crc * 2 % 0x100000000) ^ word;
        if ((crc / 0x1000000) % 2 == 1) crc ^= 0x80001B;
    }
    return static_cast<std::uint32_t>(crc % 0x1000000);
}

struct Entry {
    std::uint8_t type, startLow, startHigh, sizeMinus1, instancesMinus1, reportIds;
};

std::vector<std::uint8_t> Block(std::vector<std::uint8_t> id, const std::vector<Entry>& entries) {
    id[6] = static_cast<std::uint8_t>(entries.size());
    for (const Entry& e : entries) {
        id.insert(id.end(), {e.type, e.startLow, e.startHigh, e.sizeMinus1, e.instancesMinus1, e.reportIds});
    }
    const std::uint32_t crc = NaiveCrc24(id);
    id.insert(id.end(), {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                         static_cast<std::uint8_t>(crc >> 16)});
    return id;
}

const std::vector<std::uint8_t> kId{0xA2, 0x00, 0x20, 0xAB, 32, 52, 0};

TEST(Crc24, MatchesVectorsWorkedOutByHand) {
    const std::vector<std::uint8_t> odd{0x01, 0x02, 0x03};  // 0x0201, then 0x0402 ^ 0x03
    EXPECT_EQ(Crc24(odd), 0x000401u);
    // Ten words 0xFFFF: the tenth shift reaches bit 24 and folds in 0x80001B.
    const std::vector<std::uint8_t> ones(20, 0xFF);
    EXPECT_EQ(Crc24(ones), 0xD5014Eu);
    EXPECT_EQ(NaiveCrc24(ones), 0xD5014Eu);
    // One more word: the register held 0x1D5014E (bit 24 survives the polynomial), so
    // 0x3AA029C ^ 0xFFFF = 0x3AAFD63 has bit 24 set again: ^ 0x80001B = 0x32AFD78.
    const std::vector<std::uint8_t> more(22, 0xFF);
    EXPECT_EQ(Crc24(more), 0x2AFD78u);
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 301; ++i) ramp.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    EXPECT_EQ(Crc24(ramp), NaiveCrc24(ramp));
}

TEST(ControllerDevice, TakesAGoodBlock) {
    ControllerDevice device;
    const auto block = Block(kId, {{5, 0x10, 0x01, 9, 0, 0},     // T5 at 0x110, 10 bytes
                                   {6, 0x5B, 0x01, 5, 0, 1},     // T6 at 0x15B, 1 report ID
                                   {9, 0x00, 0x02, 35, 1, 10},   // T9 at 0x200, 2 × 36 bytes, 10 IDs each
                                   {25, 0x80, 0x02, 13, 0, 1}});  // T25
    ASSERT_EQ(device.Load(block), 0);
    EXPECT_TRUE(device.Loaded());
    EXPECT_EQ(device.VersionText(), "2.0.AB");
    EXPECT_EQ(device.MatrixX(), 32);
    EXPECT_EQ(device.MatrixY(), 52);
    EXPECT_EQ(device.StoredCrc(), NaiveCrc24(std::vector<std::uint8_t>(block.begin(), block.end() - 3)));

    EXPECT_EQ(device.ObjectAddress(9, 0), 0x200);
    EXPECT_EQ(device.ObjectAddress(9, 1), 0x224);
    EXPECT_EQ(device.ObjectAddress(9, 2), 0);  // beyond the last instance
    EXPECT_EQ(device.ObjectAddress(15), 0);    // absent
    EXPECT_EQ(device.ObjectSize(9), 36);
    EXPECT_EQ(device.ObjectInstances(9), 2);
    EXPECT_EQ(device.ObjectSize(15), 0);
    EXPECT_EQ(device.ObjectInstances(15), 0);
    EXPECT_EQ(device.DiagnosticAddress(), 0x160);

    // Report IDs: 1 → T6; 2–11 → T9 instance 0; 12–21 → T9 instance 1; 22 → T25.
    EXPECT_EQ(device.ReportIdMapSize(), 23u);
    struct Case {
        int id;
        std::uint8_t type;
        int instance;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 6, 0}, Case{2, 9, 0}, Case{11, 9, 0}, Case{12, 9, 1},
                         Case{21, 9, 1}, Case{22, 25, 0}, Case{23, 0, 0}, Case{255, 0, 0}, Case{-1, 0, 0}}) {
        EXPECT_EQ(device.ReportIdOwnerType(c.id), c.type) << "report ID " << c.id;
        EXPECT_EQ(device.ReportIdOwnerOf(c.id).instance, c.instance) << "report ID " << c.id;
    }
}

TEST(ControllerDevice, VersionTextShowsMajorMinorAndBuild) {
    struct Case {
        std::uint8_t version, build;
        const char* text;
    };
    for (const Case c : {Case{0x10, 0xAA, "1.0.AA"}, Case{0x2F, 0x01, "2.15.01"}, Case{0x00, 0x00, "0.0.00"},
                         Case{0xFF, 0xFF, "15.15.FF"}}) {
        std::vector<std::uint8_t> id = kId;
        id[2] = c.version;
        id[3] = c.build;
        ControllerDevice device;
        ASSERT_EQ(device.Load(Block(id, {{5, 0x10, 0x01, 9, 0, 0}})), 0);
        EXPECT_EQ(device.VersionText(), c.text);
    }
}

// Firmware outside the address table keeps its diagnostic byte at byte 5 of T6; an address that
// would land in the read-only information block or past the address space is none.
TEST(ControllerDevice, DiagnosticByteOutsideTheFirmwareTable) {
    const std::vector<std::uint8_t> unknown{0xA1, 0x00, 0x10, 0xAA, 32, 52, 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> id;
        std::vector<Entry> entries;
        std::uint16_t address;
    };
    for (const Case& c : {
             Case{"known firmware: the table", kId, {{6, 0x00, 0x03, 5, 0, 1}}, 0x160},
             Case{"unknown: T6 byte 5", unknown, {{6, 0x5B, 0x01, 5, 0, 1}}, 0x160},
             Case{"unknown: T6 elsewhere",
                  unknown,
                  {{5, 0x10, 0x01, 9, 0, 0}, {6, 0x00, 0x03, 9, 0, 1}},
                  0x305},
             Case{"unknown: no T6", unknown, {{5, 0x10, 0x01, 9, 0, 0}}, 0},
             Case{"unknown: T6 without byte 5", unknown, {{6, 0x5B, 0x01, 4, 0, 1}}, 0},
             Case{"unknown: T6 in the information block", unknown, {{6, 0x00, 0x00, 5, 0, 1}}, 0},
             Case{"unknown: T6 at the end of the address space", unknown, {{6, 0xFD, 0xFF, 5, 0, 1}}, 0},
         }) {
        ControllerDevice device;
        ASSERT_EQ(device.Load(Block(c.id, c.entries)), 0) << c.name;
        EXPECT_EQ(device.DiagnosticAddress(), c.address) << c.name;
    }
}

// A stored CRC that disagrees is reported, but the table stays usable: the controller works by
// the table it has, and emptying it would only hide what is really wrong.
TEST(ControllerDevice, StoredCrcThatDisagreesKeepsTheBlockAsRead) {
    auto block = Block(kId, {{6, 0x5B, 0x01, 5, 0, 1}, {9, 0x00, 0x02, 35, 0, 10}});
    const std::uint32_t computed = NaiveCrc24(std::vector<std::uint8_t>(block.begin(), block.end() - 3));
    block.back() ^= 0x40;
    ControllerDevice device;
    EXPECT_EQ(device.Load(block), result::kCrcMismatch);
    EXPECT_TRUE(device.Loaded());
    EXPECT_EQ(device.ComputedCrc(), computed);
    EXPECT_EQ(device.StoredCrc(), computed ^ 0x400000);
    EXPECT_EQ(device.MatrixX(), 32);
    EXPECT_EQ(device.VersionText(), "2.0.AB");
    EXPECT_EQ(device.ObjectAddress(9), 0x200);
    EXPECT_EQ(device.ObjectSize(9), 36);
    EXPECT_EQ(device.ReportIdOwnerType(1), 6);
    EXPECT_EQ(device.ReportIdOwnerType(11), 9);
    EXPECT_EQ(device.DiagnosticAddress(), 0x160);
}

TEST(ControllerDevice, RefusesBadBlocksAndStaysEmpty) {
    // All-zero identity and no objects: the checksum computes to 0.
    const auto zero = Block({0, 0, 0, 0, 0, 0, 0}, {});
    auto truncated = Block(kId, {{5, 0x10, 0x01, 9, 0, 0}, {6, 0x5B, 0x01, 5, 0, 1}});
    truncated.resize(truncated.size() - 4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        int expected;
    };
    for (const Case& c : {Case{"zero", zero, result::kBadAnswer}, Case{"truncated", truncated, result::kUnexpectedData},
                          Case{"short", {0xA2, 0, 0x20}, result::kUnexpectedData}}) {
        ControllerDevice device;
        ASSERT_EQ(device.Load(Block(kId, {{5, 0x10, 0x01, 9, 0, 0}})), 0);
        EXPECT_EQ(device.Load(c.block), c.expected) << c.name;
        EXPECT_FALSE(device.Loaded()) << c.name;
        EXPECT_EQ(device.ObjectAddress(5), 0) << c.name;
        EXPECT_EQ(device.ReportIdOwnerType(1), 0) << c.name;
    }
}

TEST(ControllerDevice, ExtremeTablesStayBounded) {
    // No objects at all: a valid, if useless, controller.
    ControllerDevice empty;
    ASSERT_EQ(empty.Load(Block(kId, {})), 0);
    EXPECT_EQ(empty.ObjectAddress(6), 0);
    EXPECT_EQ(empty.ReportIdMapSize(), 1u);

    // 255 objects of 256 instances with 255 report IDs each: a one-byte report ID can only
    // name 255 of them, so the map stops there instead of growing to millions of entries.
    std::vector<Entry> entries(255, Entry{9, 0x00, 0x02, 255, 255, 255});
    ControllerDevice huge;
    ASSERT_EQ(huge.Load(Block(kId, entries)), 0);
    EXPECT_EQ(huge.Objects().size(), 255u);
    EXPECT_EQ(huge.ReportIdMapSize(), 256u);
    EXPECT_EQ(huge.ReportIdOwnerType(255), 9);
    EXPECT_EQ(huge.ObjectInstances(9), 256);
    EXPECT_EQ(huge.ObjectSize(9), 256);
}

}  // namespace
}  // namespace zx
