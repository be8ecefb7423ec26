// The test areas in T9 / T15 and the signal limits in T25, byte for byte.

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "device/controller/ObjectType.h"
#include "device/controller/PanelAreas.h"
#include "device/controller/ProtocolResult.h"
#include "device/controller/SignalLimits.h"

namespace zx {
namespace {

using test::ControllerRig;
using Bytes = std::vector<std::uint8_t>;

// On the default controller the touch area covers the whole 32 × 52 matrix from origin 0,0 with
// gain 32, and the key area is disabled.
TEST(PanelAreas, DefaultControllerHoldsTheWholeMatrix) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    PanelAreas areas(rig.protocol);
    AreaSetting touch;
    AreaSetting key;
    ASSERT_EQ(areas.ReadTouchArea(touch), 0);
    ASSERT_EQ(areas.ReadKeyArea(key), 0);
    EXPECT_EQ(std::tie(touch.ENABLE, touch.XORIGN, touch.YORIGN, touch.XSIZE, touch.YSIZE, touch.GAIN),
              std::make_tuple(1, 0, 0, 32, 52, 32));
    EXPECT_EQ(key.ENABLE, 0);
}

// An area write changes the area's bytes (1–4, 6 and 7) and in byte 0 only the enable bit (and
// for the touch screen the reporting bit 0x80) and nothing else: the other bits and bytes of
// the block are the panel's touch configuration, and the back up after the write makes
// permanent whatever the block then holds. Checked after a back up and a reset, byte for byte.
struct AreaWriteCase {
    const char* name;
    std::uint8_t type;
    std::uint8_t objectSize;  // bytes of the controller's instance; the write covers 36 (T9) or 11 (T15)
    AreaSetting area;
    std::uint8_t deliveredByte0;  // what the controller held in byte 0
    std::uint8_t byte0;           // what the write leaves there
};

// This lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const AreaWriteCase& c, std::ostream* os) {
    *os << c.name;
}

// Any type other than T9 goes to the key area, so the cases use only T9 and T15.
int WriteArea(PanelAreas& areas, const AreaWriteCase& c) {
    return c.type == object::T9 ? areas.WriteTouchArea(c.area) : areas.WriteKeyArea(c.area);
}

int ReadArea(PanelAreas& areas, const AreaWriteCase& c, AreaSetting& area) {
    return c.type == object::T9 ? areas.ReadTouchArea(area) : areas.ReadKeyArea(area);
}

class PanelAreaWrite : public ::testing::TestWithParam<AreaWriteCase> {};

TEST_P(PanelAreaWrite, ChangesOnlyTheAreaBytesAndTheBackUpKeepsTheRest) {
    const AreaWriteCase& c = GetParam();
    ControllerRig rig({.objects = test::ObjectsWith(c.type, c.objectSize)});
    Bytes delivered(c.objectSize);
    // The pattern 0x31 + 7 × i makes every byte distinct (0x31, 0x38, 0x3F …), so a stray write to
    // any byte shows up. For large i the value wraps in 8 bits.
    for (std::size_t i = 0; i < delivered.size(); ++i) delivered[i] = static_cast<std::uint8_t>(0x31 + 7 * i);
    delivered[0] = c.deliveredByte0;
    // The pattern is placed in the controller before Connect, so it is the state the protocol
    // finds when it reads the block.
    rig.controller->configure([&](sim::ControllerRegisterMap& registers) {
        registers.write(registers.address(c.type), delivered);
    });
    ASSERT_EQ(rig.Connect(), 0);

    PanelAreas areas(rig.protocol);
    ASSERT_EQ(WriteArea(areas, c), 0);
    ASSERT_EQ(rig.protocol.BackUp(), 0);
    ASSERT_EQ(rig.protocol.Reset(false), 0);  // starts again from what was backed up
    // After the reset the device object is unloaded, so the block has to be read again before
    // areas or addresses can be used.
    ASSERT_EQ(rig.protocol.ReadInformationBlock(), 0);

    // Bytes 1–4 must hold origin and size, byte 6 the gain, and byte 7 must be 255 in every case.
    // Byte 5 and all bytes from 8 on keep the delivered pattern.
    Bytes expected = delivered;
    expected[0] = c.byte0;
    expected[1] = static_cast<std::uint8_t>(c.area.XORIGN);
    expected[2] = static_cast<std::uint8_t>(c.area.YORIGN);
    expected[3] = static_cast<std::uint8_t>(c.area.XSIZE);
    expected[4] = static_cast<std::uint8_t>(c.area.YSIZE);
    expected[6] = c.area.GAIN;
    expected[7] = 255;
    EXPECT_EQ(rig.Memory(rig.Address(c.type), c.objectSize), expected);

    AreaSetting back;
    ASSERT_EQ(ReadArea(areas, c, back), 0);
    // Only bit 0 of ENABLE is stored, so a setting of 3 reads back as 1.
    EXPECT_EQ(std::tie(back.ENABLE, back.XORIGN, back.YORIGN, back.XSIZE, back.YSIZE, back.GAIN),
              std::make_tuple(c.area.ENABLE & 1, c.area.XORIGN, c.area.YORIGN, c.area.XSIZE, c.area.YSIZE,
                              c.area.GAIN));
}

// Worked outcomes for byte 0 of the touch area: 0x83 with ENABLE 1 stays 0x83, with ENABLE 0 it
// becomes 0x82, 0x00 becomes 0x81, and 0x31 becomes 0xB1. Only bit 0 and bit 0x80 change. For
// keys, 0x06 with ENABLE 3 becomes 0x07 and 0x03 with ENABLE 0 becomes 0x02, and 0x80 is never
// added.
INSTANTIATE_TEST_SUITE_P(
    Objects, PanelAreaWrite,
    ::testing::Values(
        // Bit 1 of a controller delivered with 0x83 is the panel's, not the station's.
        AreaWriteCase{"TouchArea",
                      object::T9,
                      36,
                      {.XORIGN = 2, .YORIGN = 3, .XSIZE = 20, .YSIZE = 40, .GAIN = 77, .ENABLE = 1},
                      0x83,
                      0x83},
        // The reports stay on even for a disabled area.
        AreaWriteCase{"TouchAreaDisabled",
                      object::T9,
                      36,
                      {.XSIZE = 32, .YSIZE = 52, .GAIN = 32, .ENABLE = 0},
                      0x83,
                      0x82},
        AreaWriteCase{"TouchAreaReportsSwitchedOn",
                      object::T9,
                      36,
                      {.XSIZE = 32, .YSIZE = 52, .GAIN = 32, .ENABLE = 1},
                      0x00,
                      0x81},
        // Bytes 36 and on of a larger touch screen are not the block's.
        AreaWriteCase{"TouchAreaOfALargerObject",
                      object::T9,
                      40,
                      {.XSIZE = 32, .YSIZE = 52, .GAIN = 96, .ENABLE = 1},
                      0x31,
                      0xB1},
        // ENABLE bit 0 only.
        AreaWriteCase{"KeyArea",
                      object::T15,
                      11,
                      {.XORIGN = 22, .YORIGN = 1, .XSIZE = 4, .YSIZE = 5, .GAIN = 50, .ENABLE = 3},
                      0x06,
                      0x07},
        AreaWriteCase{"KeyAreaDisabled",
                      object::T15,
                      11,
                      {.XORIGN = 22, .YORIGN = 1, .XSIZE = 4, .YSIZE = 5, .GAIN = 50, .ENABLE = 0},
                      0x03,
                      0x02}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Without the block as the controller holds it there is nothing safe to write back.
TEST(PanelAreas, BlockThatCannotBeReadIsNotWritten) {
    // For both areas, a refused read of the block makes the write fail with kBadAnswer. No memory
    // write is recorded, and the 36 or 11 block bytes stay as they were.
    for (const std::uint8_t type : {object::T9, object::T15}) {
        ControllerRig rig;
        ASSERT_EQ(rig.Connect(), 0);
        const Bytes before = rig.Memory(rig.Address(type), type == object::T9 ? 36 : 11);
        rig.controller->replaceNextAnswer(sim::UsbReport{0x01, 0x02});  // the read is refused
        PanelAreas areas(rig.protocol);
        const AreaSetting area{.XSIZE = 10, .YSIZE = 10, .GAIN = 9, .ENABLE = 1};
        EXPECT_EQ(type == object::T9 ? areas.WriteTouchArea(area) : areas.WriteKeyArea(area),
                  result::kBadAnswer)
            << "T" << int(type);
        EXPECT_TRUE(rig.controller->memoryWrites().empty()) << "T" << int(type);
        EXPECT_EQ(rig.Memory(rig.Address(type), before.size()), before) << "T" << int(type);
    }
}

TEST(PanelAreas, KeyArrayMustBeElevenBytes) {
    // Sizes 0, 10 and 12 are all refused with kBadArgument, so T15 must be exactly 11 bytes. The
    // read leaves the caller's setting untouched (XORIGN stays 9), and the write sends nothing.
    for (const std::uint8_t size : {0, 10, 12}) {
        ControllerRig rig({.objects = test::ObjectsWith(object::T15, size, 1, 1)});
        ASSERT_EQ(rig.Connect(), 0);
        PanelAreas areas(rig.protocol);
        AreaSetting key{.XORIGN = 9, .GAIN = 9};
        EXPECT_EQ(areas.ReadKeyArea(key), result::kBadArgument) << "size " << int(size);
        EXPECT_EQ(key.XORIGN, 9);
        EXPECT_EQ(areas.WriteKeyArea(key), result::kBadArgument) << "size " << int(size);
        EXPECT_TRUE(rig.controller->memoryWrites().empty());
    }
}

TEST(PanelAreas, TouchScreenSmallerThanTheBlockIsNotOverrun) {
    // A 30-byte T9 is shorter than the 36-byte block, so the write is refused before anything is
    // sent.
    ControllerRig rig({.objects = test::ObjectsWith(object::T9, 30, 1, 10)});
    ASSERT_EQ(rig.Connect(), 0);
    EXPECT_EQ(PanelAreas(rig.protocol).WriteTouchArea({.XSIZE = 32, .YSIZE = 52, .ENABLE = 1}), result::kBadArgument);
    EXPECT_TRUE(rig.controller->memoryWrites().empty());
}

// Several instances of several touch objects: T25 entries follow T9, T100, T52, T15, T23.
std::vector<sim::ObjectSpec> ManyTouchObjects() {
    auto objects = test::ObjectsWith(object::T9, 36, 2, 10);
    for (sim::ObjectSpec& o : objects) {
        // 2 + 4 × 8 = 34 bytes is a 2-byte head followed by one 4-byte entry for each of the eight
        // touch instances listed below.
        if (o.type == object::T25) o.size = 2 + 4 * 8;
    }
    // Table order differs from the entry order on purpose.
    objects.push_back({object::T23, 15, 2, 1});
    objects.push_back({object::T52, 15, 2, 1});
    objects.push_back({object::T100, 60, 1, 10});
    return objects;
}

// Entry n of T25 sits at T25 + 2 + 4n. For example, T52 instance 1 is entry 4, at T25 + 18.
TEST(SignalLimits, EntriesFollowTheTouchObjectOrder) {
    ControllerRig rig({.objects = ManyTouchObjects()});
    ASSERT_EQ(rig.Connect(), 0);
    SignalLimits limits(rig.protocol);
    const std::uint16_t t25 = rig.Address(object::T25);
    struct Case {
        std::uint8_t type;
        int instance;
        int entry;  // worked out by hand: T9 ×2, T100 ×1, T52 ×2, T15 ×1, T23 ×2
    };
    for (const Case c : {Case{object::T9, 0, 0}, Case{object::T9, 1, 1}, Case{object::T100, 0, 2},
                         Case{object::T52, 0, 3}, Case{object::T52, 1, 4}, Case{object::T15, 0, 5},
                         Case{object::T23, 0, 6}, Case{object::T23, 1, 7}}) {
        EXPECT_EQ(limits.EntryAddress(c.type, c.instance), t25 + 2 + 4 * c.entry) << "T" << int(c.type);
        const auto upper = static_cast<std::uint16_t>(0x1100 + c.entry);
        const auto lower = static_cast<std::uint16_t>(0x2200 + c.entry);
        // Write takes one record per instance starting at instance 0, so reaching instance N needs
        // N + 1 records. The upper and lower limits are stored low byte first: 0x1107 becomes
        // 0x07, 0x11.
        std::vector<SignalLimit> records(static_cast<std::size_t>(c.instance + 1), SignalLimit{0, upper, lower, 0});
        ASSERT_EQ(limits.Write(c.type, records), 0);
        EXPECT_EQ(rig.Memory(static_cast<std::uint16_t>(t25 + 2 + 4 * c.entry), 4),
                  (Bytes{static_cast<std::uint8_t>(upper), 0x11, static_cast<std::uint8_t>(lower), 0x22}));
    }
    // T9 instance 2 does not exist, T7 is not a touch object, and a negative instance is invalid,
    // so each gives address 0.
    for (const auto& [type, instance] : {std::pair{object::T9, 2}, std::pair{object::T7, 0}, std::pair{object::T9, -1}}) {
        EXPECT_EQ(limits.EntryAddress(type, instance), 0);
    }
    std::vector<SignalLimit> read;
    // Both T23 entries hold the values from the loop's last pass (entry 7). The first field comes
    // back as 1 and 2 even though 0 was written.
    ASSERT_EQ(limits.Read(object::T23, read), 0);
    EXPECT_EQ(read, (std::vector<SignalLimit>{{1, 0x1107, 0x2207, 0}, {2, 0x1107, 0x2207, 0}}));
}

TEST(SignalLimits, EntriesOfTheDefaultController) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    SignalLimits limits(rig.protocol);
    const std::uint16_t t25 = rig.Address(object::T25);
    EXPECT_EQ(limits.EntryAddress(object::T9, 0), t25 + 2);
    EXPECT_EQ(limits.EntryAddress(object::T15, 0), t25 + 6);  // no T100 or T52 in between
    // T100 is absent from the default controller, so it has no entry and its address is 0.
    EXPECT_EQ(limits.EntryAddress(object::T100, 0), 0);
}

// Write sets bit 0 of T9's byte 0 but never clears it. 0x83 stays 0x83 with enabled 0, 0x82
// becomes 0x83, and 0x80 becomes 0x81. Only bit 0 of the field counts, so 0xFE leaves 0x80 alone.
TEST(SignalLimits, WriteNeverClearsAnEnabledBit) {
    struct Case {
        std::uint8_t before, enabled, after;
    };
    for (const Case c : {Case{0x83, 0, 0x83}, Case{0x83, 1, 0x83}, Case{0x82, 1, 0x83}, Case{0x00, 0, 0x00},
                         Case{0x80, 1, 0x81}, Case{0x80, 0xFE, 0x80}}) {
        ControllerRig rig;
        ASSERT_EQ(rig.Connect(), 0);
        rig.controller->registers().setByte(rig.Address(object::T9), c.before);
        ASSERT_EQ(SignalLimits(rig.protocol).Write(object::T9, {{1, 20000, 10000, c.enabled}}), 0);
        EXPECT_EQ(rig.Memory(rig.Address(object::T9), 1)[0], c.after) << std::hex << int(c.before);
        // The limits 20000 = 0x4E20 and 10000 = 0x2710 land low byte first in the first entry.
        EXPECT_EQ(rig.Memory(rig.Address(object::T25) + 2, 4), (Bytes{0x20, 0x4E, 0x10, 0x27}));
    }
}

TEST(SignalLimits, MoreRecordsThanInstancesIsRefused) {
    ControllerRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    SignalLimits limits(rig.protocol);
    // Two records for the single T9 instance are refused, and so is any record for the absent
    // T100; neither sends a memory write.
    EXPECT_EQ(limits.Write(object::T9, {{1, 1, 1, 1}, {2, 2, 2, 1}}), result::kBadArgument);
    EXPECT_EQ(limits.Write(object::T100, {{1, 1, 1, 1}}), result::kBadArgument);
    EXPECT_TRUE(rig.controller->memoryWrites().empty());
}

// A 0 result means the limits were read, and 33 means they are unavailable. Touch limits need bit
// 0 of T9's byte 0, so 0x80 gives 33. Key limits are read even when T15 holds 0x00. Missing T25,
// T9 or T15 gives 33 for the part it serves. A 4-byte T25 is too short for either entry (T9 needs
// bytes 2–5, T15 bytes 6–9).
TEST(SignalLimits, TouchAndKeyLimitsOrUnavailable) {
    struct Case {
        const char* name;
        std::vector<sim::ObjectSpec> objects;
        std::uint8_t touchControl, keyControl;
        int touch, key;
    };
    const auto defaults = sim::ControllerRegisterMap::DefaultObjects();
    for (const Case& c : {Case{"enabled touch, disabled keys", defaults, 0x83, 0x00, 0, 0},
                          Case{"disabled touch", defaults, 0x80, 0x01, 33, 0},
                          Case{"no self test", test::ObjectsWith(object::T25, 0), 0x83, 0x01, 33, 33},
                          Case{"no key array", test::ObjectsWith(object::T15, 0), 0x83, 0x00, 0, 33},
                          Case{"no touch screen", test::ObjectsWith(object::T9, 0), 0x83, 0x00, 33, 0},
                          Case{"self test too short", test::ObjectsWith(object::T25, 4, 1, 1), 0x83, 0x00, 33, 33}}) {
        ControllerRig rig({.objects = c.objects});
        // Address 0 marks an absent object, and then there is no byte to set.
        if (const std::uint16_t t9 = rig.Address(object::T9)) rig.controller->registers().setByte(t9, c.touchControl);
        if (const std::uint16_t t15 = rig.Address(object::T15)) rig.controller->registers().setByte(t15, c.keyControl);
        ASSERT_EQ(rig.Connect(), 0) << c.name;
        SignalLimits limits(rig.protocol);
        AreaSetting touch{.THRESUPPER = 1, .THRESLOWER = 2};
        AreaSetting key{.THRESUPPER = 1, .THRESLOWER = 2};
        EXPECT_EQ(limits.ReadTouchLimits(touch), c.touch) << c.name;
        EXPECT_EQ(limits.ReadKeyLimits(key), c.key) << c.name;
        // The virtual controller's defaults are 18000 / 12000; a refused read changes nothing.
        using Limits = std::pair<std::uint16_t, std::uint16_t>;
        const Limits readLimits{18000, 12000};
        const Limits untouched{1, 2};
        // A successful read gives the virtual defaults, 18000 and 12000, while a refused one must
        // leave 1 and 2 in place.
        EXPECT_EQ(Limits(touch.THRESUPPER, touch.THRESLOWER), c.touch == 0 ? readLimits : untouched) << c.name;
        EXPECT_EQ(Limits(key.THRESUPPER, key.THRESLOWER), c.key == 0 ? readLimits : untouched)
            << c.name;
    }
}

}  // namespace
}  // namespace zx
