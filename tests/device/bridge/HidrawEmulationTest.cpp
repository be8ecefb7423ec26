// The real hidapi hidraw code against the virtual bridge under umockdev: discovery from sysfs
// strings, open, the settings block read and the status write, and an unplugged bridge.

#include <gtest/gtest.h>

#include <memory>

#include "BridgeTestSupport.h"
#include "HidrawTestbed.h"
#include "device/backend/HidapiBackend.h"

namespace zx::test {
namespace {

namespace result = bridge::result;

class HidrawEmulation : public ::testing::Test {
  protected:
    std::shared_ptr<sim::VirtualBridge> makeBridge(std::optional<std::wstring> product = L"ZentrixLinkV4") {
        auto bridge = std::make_shared<sim::VirtualBridge>();
        auto identity = bridge->identity();
        identity.product = std::move(product);
        bridge->setIdentity(identity);
        bridge->setRecording(true);
        return bridge;
    }

    // The test bed exists before hidapi is first used.
    HidrawTestbed testbed;
};

TEST_F(HidrawEmulation, FindsTheBridgeLoadsItsSettingsAndSwitchesTheBuzzer) {
    auto impostor = makeBridge(L"zentrixlinkv4");  // refused: differs in case only
    auto bridge = makeBridge();
    bridge->setSettingsBlock(pattern(0x01));
    testbed.addBridge(impostor);
    testbed.addBridge(bridge);

    CUSBChannel channel(std::make_shared<HidapiBackend>());
    ASSERT_EQ(channel.open(), result::kOk);
    ASSERT_EQ(channel.loadSettings(), result::kOk);
    const CUSBChannel::SettingsCache cache = channel.settingsCache();
    EXPECT_TRUE(std::equal(cache.begin(), cache.end(), pattern(0x01).begin()));

    ASSERT_EQ(channel.setResultOutput(1), result::kOk);
    EXPECT_TRUE(bridge->buzzerOn());
    ASSERT_EQ(channel.toggleInvertedOutput(), result::kOk);
    EXPECT_EQ(bridge->settingsBlock()[0], 0x03);
    EXPECT_EQ(bridge->settingsBlock()[63], pattern(0x01)[63]);

    EXPECT_TRUE(impostor->recordedReports().empty());
    // What went over hidraw is the payload the protocol defines, without the report ID.
    const auto received = bridge->recordedReports();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0], (sim::BridgeReport{0xAA, 0x55, 0x21}));
    EXPECT_EQ(received[1], (sim::BridgeReport{0xF9, 0x40}));
}

TEST_F(HidrawEmulation, ADeviceWithoutAManufacturerStringIsSkipped) {
    auto nameless = makeBridge();
    auto identity = nameless->identity();
    identity.manufacturer.reset();
    nameless->setIdentity(identity);
    testbed.addBridge(nameless);

    CUSBChannel channel(std::make_shared<HidapiBackend>());
    EXPECT_EQ(channel.open(), result::kOpenFailed);
    EXPECT_EQ(channel.loadSettings(), result::kNotLinked);
    EXPECT_TRUE(nameless->recordedReports().empty());
}

TEST_F(HidrawEmulation, AnUnpluggedBridgeFailsItsExchangesAndTheProgramCarriesOn) {
    auto bridge = makeBridge();
    const std::string device = testbed.addBridge(bridge);
    CUSBChannel channel(std::make_shared<HidapiBackend>());
    ASSERT_EQ(channel.open(), result::kOk);
    ASSERT_EQ(channel.setResultOutput(1), result::kOk);

    bridge->setPresent(false);
    testbed.removeBridge(device);
    EXPECT_EQ(channel.setResultOutput(0), result::kIoError);
    EXPECT_EQ(channel.loadSettings(), result::kIoError);
    channel.close();
    EXPECT_EQ(channel.open(), result::kOpenFailed);
}

}  // namespace
}  // namespace zx::test
