// The interface names a hot-plugged device is reported with, and the collection count they
// follow from.

#include "device/backend/HotplugInterfaceName.h"

#include <gtest/gtest.h>

namespace zx {
namespace {

using Kind = HotplugDeviceFacts::Kind;

struct NameCase {
    const char* name;
    HotplugDeviceFacts facts;
    std::vector<std::string> expected;
};

class InterfaceNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(InterfaceNames, FollowTheWindowsForm) { EXPECT_EQ(HotplugInterfaceNames(GetParam().facts), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Devices, InterfaceNames,
    ::testing::Values(
        NameCase{"SingleInterfaceHasNoMiPart", {Kind::Hidraw, "hidraw4", 0x04B4, 0xE006, 0, 1, 1}, {"HID#VID_04B4&PID_E006#HIDRAW4"}},
        NameCase{"CompositeGivesMi", {Kind::Hidraw, "hidraw0", 0x03EB, 0x212C, 2, 3, 1}, {"HID#VID_03EB&PID_212C&MI_02#HIDRAW0"}},
        NameCase{"OneNamePerCollection",
                 {Kind::Hidraw, "hidraw1", 0x03eb, 0x212c, 1, 3, 2},
                 {"HID#VID_03EB&PID_212C&MI_01&COL01#HIDRAW1", "HID#VID_03EB&PID_212C&MI_01&COL02#HIDRAW1"}},
        NameCase{"InterfaceNumberIsHex", {Kind::UsbInterface, "1-2:1.10", 0x03EB, 0x212C, 10, 11, 1}, {"USB#VID_03EB&PID_212C&MI_0A#1-2:1.10"}},
        NameCase{"UnknownInterfaceGivesNothing", {Kind::UsbInterface, "1-2:1.0", 0x03EB, 0x212C, -1, 3, 1}, {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ReportDescriptor, CountsOnlyTopLevelCollections) {
    const std::vector<std::uint8_t> twoWithNested = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // application
        0xA1, 0x02, 0xC0,                          //   nested logical
        0xC0,                                      // end
        0x27, 0xFF, 0xFF, 0x00, 0x00,              // logical maximum, four data bytes holding 0xA1
        0xFE, 0x02, 0x10, 0xA1, 0xA1,              // long item whose data looks like collections
        0x09, 0x02, 0xA1, 0x01, 0xC0};             // second application
    EXPECT_EQ(CountTopLevelCollections(twoWithNested), 2);
    EXPECT_EQ(CountTopLevelCollections({}), 0);
    const std::vector<std::uint8_t> cutShort = {0xA1, 0x01, 0x26};  // ends inside an item
    EXPECT_EQ(CountTopLevelCollections(cutShort), 1);
}

}  // namespace
}  // namespace zx
