// Finding the bridge among the HID interfaces: IDs, the two strings compared byte for byte
// after narrowing, unreadable strings and unopenable interfaces skipped, the first match used.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"

namespace zx::test {
namespace {

namespace result = bridge::result;
using Identity = sim::VirtualBridge::UsbIdentity;

// Built char by char from the bridge's narrow manufacturer string, so that the genuine identity
// carries exactly the text the discovery compares.
const std::wstring kOurManufacturer(bridge::kManufacturer.begin(), bridge::kManufacturer.end());

// Every case starts from this identity; each helper below changes one field of it.
Identity genuine() {
    return Identity{0x04B4, 0xE006, kOurManufacturer, L"ZentrixLinkV4"};
}

// A nullopt product stands for a string the device fails to return.
Identity withProduct(std::optional<std::wstring> product) {
    Identity identity = genuine();
    identity.product = std::move(product);
    return identity;
}

Identity withManufacturer(std::optional<std::wstring> manufacturer) {
    Identity identity = genuine();
    identity.manufacturer = std::move(manufacturer);
    return identity;
}

Identity withIds(std::uint16_t vendorId, std::uint16_t productId) {
    Identity identity = genuine();
    identity.vendorId = vendorId;
    identity.productId = productId;
    return identity;
}

struct DiscoveryCase {
    std::string name;
    std::vector<Identity> devices;  // in enumeration order
    // The index of the device expected to receive the exchange, or nullopt when open must fail.
    std::optional<std::size_t> chosen;
};

// Lets gtest print a case by its name alone.
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

// The chosen bridge is the one that receives the exchange after Open.
TEST_P(Discovery, OpensTheFirstDeviceThatMatches) {
    const DiscoveryCase& c = GetParam();
    // The rig creates one bridge per listed device, and each bridge is recorded separately.
    ChannelRig rig(c.devices.size());
    for (std::size_t i = 0; i < c.devices.size(); ++i) {
        rig.bridge(i).setIdentity(c.devices[i]);
        rig.bridge(i).setRecording(true);
    }

    const int opened = rig.channel->open();
    EXPECT_EQ(opened, c.chosen ? result::kOk : result::kOpenFailed);
    EXPECT_EQ(rig.channel->notConnected(), c.chosen ? 0u : 1u);
    // Its result is not checked, since it is only a way to send reports to whichever device was
    // opened; when open failed, no bridge should record anything.
    rig.channel->loadSettings();

    for (std::size_t i = 0; i < c.devices.size(); ++i) {
        // Holds for exactly the chosen index, and for no index when chosen is nullopt, since an
        // empty optional never equals i.
        EXPECT_EQ(!rig.bridge(i).recordedReports().empty(), c.chosen == i) << "device " << i;
    }
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Devices, Discovery,
    ::testing::Values(
        DiscoveryCase{"NoDevice", {}, std::nullopt}, DiscoveryCase{"OneBridge", {genuine()}, 0},
        DiscoveryCase{"TwoIdenticalBridgesTheFirst", {genuine(), genuine()}, 0},
        DiscoveryCase{"ProductDifferingInCaseOnly", {withProduct(L"zentrixlinkv4")}, std::nullopt},
        DiscoveryCase{"ProductCaseSkippedForTheNext", {withProduct(L"ZENTRIXLINKV4"), genuine()}, 1},
        DiscoveryCase{
            "ManufacturerDifferingInCaseOnly", {withManufacturer(L"zentrix technology")}, std::nullopt},
        DiscoveryCase{"UnreadableManufacturerSkipped", {withManufacturer(std::nullopt), genuine()}, 1},
        DiscoveryCase{"UnreadableManufacturerOnly", {withManufacturer(std::nullopt)}, std::nullopt},
        DiscoveryCase{"UnreadableProductSkipped", {withProduct(std::nullopt), genuine()}, 1},
        DiscoveryCase{"LongerProduct", {withProduct(L"ZentrixLinkV40")}, std::nullopt},
        DiscoveryCase{"ShorterProduct", {withProduct(L"ZentrixLink")}, std::nullopt},
        // U+015A narrows to "?", not to the "Z" of its low byte.
        DiscoveryCase{
            "WideCharacterNarrowsToQuestionMark", {withProduct(L"\u015AentrixLinkV4")}, std::nullopt},
        DiscoveryCase{"OtherProductId", {withIds(0x04B4, 0xE007), genuine()}, 1},
        DiscoveryCase{"OtherVendorId", {withIds(0x03EB, 0xE006)}, std::nullopt}),
    [](const ::testing::TestParamInfo<DiscoveryCase>& caseInfo) { return caseInfo.param.name; });

TEST(DiscoveryFailures, AnInterfaceThatCannotBeOpenedIsSkipped) {
    ChannelRig rig(2);
    // With interface 0 refused, discovery must go on and open interface 1.
    rig.backend->refuseToOpen(SimHidBackend::pathOf(0));
    rig.bridge(1).setRecording(true);

    EXPECT_EQ(rig.channel->open(), result::kOk);
    EXPECT_EQ(rig.channel->loadSettings(), result::kOk);
    EXPECT_FALSE(rig.bridge(1).recordedReports().empty());
}

TEST(DiscoveryFailures, AnAbsentBridgeFailsOpenAndLeavesNotConnectedSet) {
    ChannelRig rig;
    rig.bridge().setPresent(false);
    EXPECT_EQ(rig.channel->open(), result::kOpenFailed);
    EXPECT_EQ(rig.channel->notConnected(), 1u);
    EXPECT_FALSE(rig.channel->isOpen());
    // The failure must come before any interface is opened: the backend records no open attempt.
    EXPECT_TRUE(rig.backend->openAttempts().empty());
}

TEST(DiscoveryFailures, OpeningAgainReplacesTheLinkAndAFailedReopenLeavesNoneOpen) {
    ChannelRig rig;
    ASSERT_EQ(rig.channel->open(), result::kOk);
    // A second open succeeds on the same bridge, and settings still load over the new link.
    ASSERT_EQ(rig.channel->open(), result::kOk);
    EXPECT_EQ(rig.channel->loadSettings(), result::kOk);

    rig.bridge().setPresent(false);
    // When reopening fails, the earlier link is not kept: the channel ends with no link open and
    // marked not connected.
    EXPECT_EQ(rig.channel->open(), result::kOpenFailed);
    EXPECT_FALSE(rig.channel->isOpen());
    EXPECT_EQ(rig.channel->notConnected(), 1u);
}

}  // namespace
}  // namespace zx::test
