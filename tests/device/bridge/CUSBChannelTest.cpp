// The bridge link against the virtual bridge: the reports of every operation byte for byte, the
// settings cache, the option switches, the result output and the failure paths.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "device/bridge/CUSBChannel.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace result = bridge::result;

// Every test starts with an open channel whose cache was loaded from a bridge holding known
// blocks, and with the backend's record of written reports emptied.
class ChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The blocks are set before open and loadSettings so the cache is filled from these exact
        // patterns.
        rig.bridge().setSettingsBlock(settingsOnBridge);
        rig.bridge().setStatusBlock(statusOnBridge);
        ASSERT_EQ(rig.channel->open(), result::kOk);
        ASSERT_EQ(rig.channel->loadSettings(), result::kOk);
        // Drops the reports sent by open and loadSettings, so written() holds only what the test
        // itself causes.
        rig.backend->clear();
    }

    CUSBChannel& channel() { return *rig.channel; }

    ChannelRig rig;
    // Byte 0 = 0x01: output enabled, not inverted.
    const sim::BridgeReport settingsOnBridge = pattern(0x01);
    // Buzzer (byte 8) off, every other byte told apart.
    const sim::BridgeReport statusOnBridge = [] {
        // pattern(0x80) gives bytes 0x80 to 0xBF, so byte 8 would be 0x88. Clearing it starts the
        // buzzer off, so setResultOutput(1) is a visible change.
        sim::BridgeReport status = pattern(0x80);
        status[8] = 0;
        return status;
    }();
};

TEST_F(ChannelTest, OpenAndLoadSettingsFillTheCacheFromTheFirst35BytesOfBlockF9) {
    // The cache is the prefix of the block, as many bytes as SettingsCache holds.
    CUSBChannel::SettingsCache expected{};
    std::copy_n(settingsOnBridge.begin(), expected.size(), expected.begin());
    EXPECT_EQ(channel().settingsCache(), expected);
    // The option byte is settings byte 0, which pattern(0x01) makes 0x01.
    EXPECT_EQ(channel().outputOptions(), 0x01);
    EXPECT_EQ(channel().notConnected(), 0u);
    EXPECT_TRUE(channel().isOpen());
}

// One row of the report test: a display name, the call made on the channel, and a function that
// builds the exact reports expected from the bridge's settings and status blocks.
struct ReportCase {
    std::string name;
    std::function<int(CUSBChannel&)> operation;
    std::function<std::vector<HidReport>(const sim::BridgeReport& settings, const sim::BridgeReport& status)>
        expected;
};

// gtest prints a failing parameter through PrintTo; printing only the name keeps the function
// members out of the message.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelReports : public ChannelTest, public ::testing::WithParamInterface<ReportCase> {};

// Compares every report the backend saw, in order and byte for byte, so an extra or missing report
// fails the case.
TEST_P(ChannelReports, SendsExactlyTheseReports) {
    EXPECT_EQ(GetParam().operation(channel()), result::kOk);
    EXPECT_THAT(rig.backend->written(),
                ElementsAreArray(GetParam().expected(settingsOnBridge, statusOnBridge)));
}

INSTANTIATE_TEST_SUITE_P(
    EveryOperation, ChannelReports,
    ::testing::Values(
        ReportCase{"LoadSettings", [](CUSBChannel& c) { return c.loadSettings(); },
                   [](const sim::BridgeReport&, const sim::BridgeReport&) {
                       // Each expected report puts its bytes from index 1, after report ID 0, with
                       // the rest zero.
                       return std::vector{report({0xAA, 0x55, 0x21}), report({0xF9, 0x40})};
                   }},
        ReportCase{"StoreSettings", [](CUSBChannel& c) { return c.storeSettings(); },
                   [](const sim::BridgeReport& settings, const sim::BridgeReport&) {
                       // Storing first repeats the two load reports, then sends a second command,
                       // a short report and the whole settings block. Here that block is still
                       // pattern(0x01), because the bridge is unchanged since SetUp.
                       return std::vector{report({0xAA, 0x55, 0x21}), report({0xF9, 0x40}),
                                          report({0xAA, 0x55, 0x20}), report({0xF9}), blockReport(settings)};
                   }},
        ReportCase{"SetEnabledOutputKeepsOnlyBit0", [](CUSBChannel& c) { return c.setEnabledOutput(0x03); },
                   [](const sim::BridgeReport&, const sim::BridgeReport&) {
                       // The argument is masked rather than passed through: 0x03 & 0x01 gives
                       // value 0x01, sent with selector 1.
                       return std::vector{outputControlReport(0x01, 1)};
                   }},
        ReportCase{"SetEnabledOutputOff", [](CUSBChannel& c) { return c.setEnabledOutput(0x02); },
                   [](const sim::BridgeReport&, const sim::BridgeReport&) {
                       // 0x02 has bit 0 clear, so the value is 0 even though another bit was set.
                       return std::vector{outputControlReport(0x00, 1)};
                   }},
        ReportCase{"SetInvertedOutputKeepsOnlyBit1", [](CUSBChannel& c) { return c.setInvertedOutput(0x03); },
                   [](const sim::BridgeReport&, const sim::BridgeReport&) {
                       // 0x03 & 0x02 gives 0x02, sent with selector 2.
                       return std::vector{outputControlReport(0x02, 2)};
                   }},
        ReportCase{"SetInvertedOutputOff", [](CUSBChannel& c) { return c.setInvertedOutput(0x01); },
                   [](const sim::BridgeReport&, const sim::BridgeReport&) {
                       // 0x01 has bit 1 clear, so the inverted-output report carries 0.
                       return std::vector{outputControlReport(0x00, 2)};
                   }},
        ReportCase{"SetResultOutputOn", [](CUSBChannel& c) { return c.setResultOutput(1); },
                   [](const sim::BridgeReport&, const sim::BridgeReport& status) {
                       // The status block is read with one command and written with another
                       // followed by the block. Only byte 8 differs from what the bridge held.
                       sim::BridgeReport written = status;
                       written[8] = 1;
                       return std::vector{report({0xAA, 0x55, 0x24}), report({0xAA, 0x55, 0x25}),
                                          blockReport(written)};
                   }},
        ReportCase{"SetResultOutputOff", [](CUSBChannel& c) { return c.setResultOutput(0); },
                   [](const sim::BridgeReport&, const sim::BridgeReport& status) {
                       sim::BridgeReport written = status;
                       // Byte 8 is already 0 in statusOnBridge, yet the full exchange is still
                       // expected: a write that changes nothing is not skipped.
                       written[8] = 0;
                       return std::vector{report({0xAA, 0x55, 0x24}), report({0xAA, 0x55, 0x25}),
                                          blockReport(written)};
                   }}),
    [](const ::testing::TestParamInfo<ReportCase>& caseInfo) { return caseInfo.param.name; });

// Checks only the shape of kSignature; the streamed index names the failing position.
TEST(BridgeSignature, IsTwoLettersFollowedByEightDecimalDigits) {
    for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(std::isalpha(bridge::kSignature[i])) << i;
    for (std::size_t i = 2; i < 10; ++i) EXPECT_TRUE(std::isdigit(bridge::kSignature[i])) << i;
}

TEST_F(ChannelTest, StoreSettingsWritesBytes35To63BackAsTheBridgeHoldsThem) {
    // The bridge's block has changed since the cache was loaded, in both halves.
    const sim::BridgeReport changed = pattern(0x40);
    // Every byte changes, so both the cached prefix and the tail differ from what loadSettings
    // saw.
    rig.bridge().setSettingsBlock(changed);

    ASSERT_EQ(channel().storeSettings(), result::kOk);

    sim::BridgeReport expected = changed;
    // The expected block takes the first kSettingsCacheSize bytes from the cache and the rest from
    // the changed block. This shows that storeSettings reads the block again before writing and
    // overwrites only the cached part.
    std::copy_n(settingsOnBridge.begin(), CUSBChannel::kSettingsCacheSize, expected.begin());
    EXPECT_EQ(rig.bridge().settingsBlock(), expected);
}

// bit is the option bit the toggle flips in outputOptions; selector is the one its control report
// carries.
struct ToggleCase {
    std::string name;
    std::function<int(CUSBChannel&)> toggle;
    std::uint8_t bit;
    std::uint8_t selector;
};

void PrintTo(const ToggleCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelToggles : public ChannelTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ChannelToggles, TwoTogglesSendTwoControlReportsAndTwoStoresAndRestoreTheOption) {
    const ToggleCase& toggle = GetParam();
    const std::uint8_t before = channel().outputOptions();
    // For example, before = 0x01 with bit 0x02 gives 0x03.
    const auto flipped = static_cast<std::uint8_t>(before ^ toggle.bit);

    ASSERT_EQ(toggle.toggle(channel()), result::kOk);
    EXPECT_EQ(channel().outputOptions(), flipped);
    // Each toggle also stores the settings, so byte 0 on the bridge follows the cache.
    EXPECT_EQ(rig.bridge().settingsBlock()[0], flipped);
    ASSERT_EQ(toggle.toggle(channel()), result::kOk);
    EXPECT_EQ(channel().outputOptions(), before);
    EXPECT_EQ(rig.bridge().settingsBlock()[0], before);

    std::vector<HidReport> controls;
    int stores = 0;
    for (const HidReport& sent : rig.backend->written()) {
        // Reports are told apart by payload bytes 1 to 3, past report ID 0. The other reports of
        // each store exchange are ignored.
        if (sent[1] == 0xAA && sent[2] == 0x55 && sent[3] == 0x40) controls.push_back(sent);
        if (sent[1] == 0xAA && sent[2] == 0x55 && sent[3] == 0x20) ++stores;
    }
    // The control reports carry only the toggled bit of the option byte: first the flipped value,
    // then the restored one.
    EXPECT_THAT(controls, ElementsAre(outputControlReport(flipped & toggle.bit, toggle.selector),
                                      outputControlReport(before & toggle.bit, toggle.selector)));
    // One store per toggle.
    EXPECT_EQ(stores, 2);
}

INSTANTIATE_TEST_SUITE_P(
    BothOptions, ChannelToggles,
    ::testing::Values(ToggleCase{"Enabled", [](CUSBChannel& c) { return c.toggleEnabledOutput(); }, 0x01, 1},
                      ToggleCase{"Inverted", [](CUSBChannel& c) { return c.toggleInvertedOutput(); }, 0x02,
                                 2}),
    [](const ::testing::TestParamInfo<ToggleCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(ChannelTest, ResultOutputSwitchesTheBuzzerAndKeepsTheRestOfTheStatusBlock) {
    std::vector<bool> switches;
    // The observer records each switch of the buzzer, not each call.
    rig.bridge().setBuzzerObserver([&](bool on) { switches.push_back(on); });

    ASSERT_EQ(channel().setResultOutput(1), result::kOk);
    EXPECT_TRUE(rig.bridge().buzzerOn());
    // A repeated setResultOutput(1) while already on must add no switch; the list below expects
    // only true, then false.
    ASSERT_EQ(channel().setResultOutput(1), result::kOk);
    ASSERT_EQ(channel().setResultOutput(0), result::kOk);
    EXPECT_FALSE(rig.bridge().buzzerOn());

    EXPECT_THAT(switches, ElementsAre(true, false));
    // After three calls the status block is the starting block with byte 8 at 0: only the buzzer
    // byte is rewritten.
    sim::BridgeReport expected = statusOnBridge;
    expected[8] = 0;
    EXPECT_EQ(rig.bridge().statusBlock(), expected);
}

TEST(ChannelNotOpen, ExchangesSendNothingAndChangeNothingButTheToggledCache) {
    ChannelRig rig;
    CUSBChannel& channel = *rig.channel;
    // Recording captures every report reaching the bridge, so an empty record proves nothing was
    // sent.
    rig.bridge().setRecording(true);
    const std::uint8_t options = channel.outputOptions();

    EXPECT_EQ(channel.loadSettings(), result::kNotLinked);
    EXPECT_EQ(channel.storeSettings(), result::kNotLinked);
    EXPECT_EQ(channel.setEnabledOutput(1), result::kNotLinked);
    EXPECT_EQ(channel.setInvertedOutput(2), result::kNotLinked);
    EXPECT_EQ(channel.setResultOutput(1), result::kNotLinked);
    // The menu's check mark follows the toggle even though nothing reaches the bridge.
    EXPECT_EQ(channel.toggleEnabledOutput(), result::kNotLinked);
    // The cache's option byte flips even though the exchange fails.
    EXPECT_EQ(channel.outputOptions(), options ^ 0x01);

    EXPECT_TRUE(rig.bridge().recordedReports().empty());
    // The bridge's settings are still those it was constructed with.
    EXPECT_EQ(rig.bridge().settingsBlock(), sim::VirtualBridge::factorySettings());
    EXPECT_EQ(channel.notConnected(), 1u);
}

TEST_F(ChannelTest, CloseEndsTheLinkAndSetsNotConnected) {
    channel().close();
    EXPECT_FALSE(channel().isOpen());
    EXPECT_EQ(channel().notConnected(), 1u);
    EXPECT_EQ(channel().loadSettings(), result::kNotLinked);
    // close sends nothing, and the refused loadSettings adds nothing either.
    EXPECT_TRUE(rig.backend->written().empty());
}

TEST_F(ChannelTest, ABridgeThatStopsAnsweringLeavesCacheAndBridgeUntouched) {
    // The bridge takes reports but sends no answers, so each exchange waits and ends in kTimeout.
    rig.bridge().setAnswering(false);
    const CUSBChannel::SettingsCache cache = channel().settingsCache();
    // Recording starts here, so only the failing exchanges below are checked.
    rig.bridge().setRecording(true);

    EXPECT_EQ(channel().loadSettings(), result::kTimeout);
    EXPECT_EQ(channel().settingsCache(), cache);
    // Without the block nothing may be written back, nor without the status block.
    EXPECT_EQ(channel().storeSettings(), result::kTimeout);
    EXPECT_EQ(channel().setResultOutput(1), result::kTimeout);
    for (const sim::BridgeReport& sent : rig.bridge().recordedReports()) {
        // Recorded reports carry no report ID, so these indices are one lower than in the backend
        // record. Neither write command may appear.
        EXPECT_FALSE(sent[0] == 0xAA && sent[1] == 0x55 && (sent[2] == 0x20 || sent[2] == 0x25));
    }

    rig.bridge().setAnswering(true);
    // Once answers return, the same call succeeds: a timeout leaves the link usable.
    EXPECT_EQ(channel().setResultOutput(1), result::kOk);
    EXPECT_TRUE(rig.bridge().buzzerOn());
}

TEST_F(ChannelTest, ALateAnswerOfAnEarlierCommandIsNotTakenForTheNextOne) {
    rig.bridge().setAnswerDelay(std::chrono::milliseconds{250});
    EXPECT_EQ(channel().setResultOutput(1), result::kTimeout);
    // The status block answer arrives after the exchange gave up on it.
    std::this_thread::sleep_for(std::chrono::milliseconds{100});
    // From here answers come at once, so the stale status answer may still be queued when
    // loadSettings reads.
    rig.bridge().setAnswerDelay(std::chrono::milliseconds{0});

    ASSERT_EQ(channel().loadSettings(), result::kOk);
    CUSBChannel::SettingsCache expected{};
    std::copy_n(settingsOnBridge.begin(), expected.size(), expected.begin());
    // A cache taken from the stale status answer would hold pattern(0x80) bytes, not these.
    EXPECT_EQ(channel().settingsCache(), expected);
}

// reportsBeforeVanishing is the number of reports the bridge accepts before it unplugs.
struct VanishCase {
    std::string name;
    std::size_t reportsBeforeVanishing;
    std::function<int(CUSBChannel&)> operation;
};

void PrintTo(const VanishCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelVanishing : public ChannelTest, public ::testing::WithParamInterface<VanishCase> {};

TEST_P(ChannelVanishing, ABridgeVanishingMidExchangeFailsTheOperationAndNothingElse) {
    const CUSBChannel::SettingsCache cache = channel().settingsCache();
    rig.bridge().unplugAfterReports(GetParam().reportsBeforeVanishing);

    EXPECT_EQ(GetParam().operation(channel()), result::kIoError);
    // Later exchanges also fail with kIoError rather than kNotLinked, because the link stays open
    // until close.
    EXPECT_EQ(channel().loadSettings(), result::kIoError);
    EXPECT_EQ(channel().setResultOutput(1), result::kIoError);
    const CUSBChannel::SettingsCache cacheAfter = channel().settingsCache();
    // Byte 0 is left out because a toggle flips the cached option before its exchange fails; the
    // rest must be unchanged.
    EXPECT_TRUE(std::equal(cache.begin() + 1, cache.end(), cacheAfter.begin() + 1));

    // Removal closes the link; the next arrival opens the bridge again.
    channel().close();
    // The bridge is still absent, so opening fails.
    EXPECT_EQ(channel().open(), result::kOpenFailed);
    rig.bridge().setPresent(true);
    EXPECT_EQ(channel().open(), result::kOk);
    EXPECT_EQ(channel().loadSettings(), result::kOk);
    // The reloaded cache must equal the one the failures left, byte 0 included.
    EXPECT_EQ(channel().settingsCache(), cacheAfter);
}

// Counts follow the StoreSettings report list. With 4, the load pair and the store command and its
// short report pass, and the block is refused. For setResultOutput, 1 passes the read command and
// 2 also passes the write command.
INSTANTIATE_TEST_SUITE_P(
    AtEveryStep, ChannelVanishing,
    ::testing::Values(
        VanishCase{"BeforeTheBlockNumber", 1, [](CUSBChannel& c) { return c.loadSettings(); }},
        VanishCase{"BeforeTheBlockAnswer", 2, [](CUSBChannel& c) { return c.loadSettings(); }},
        VanishCase{"BeforeTheBlockIsWritten", 4, [](CUSBChannel& c) { return c.storeSettings(); }},
        VanishCase{"BeforeTheStatusAnswer", 1, [](CUSBChannel& c) { return c.setResultOutput(1); }},
        VanishCase{"BeforeTheNewStatus", 2, [](CUSBChannel& c) { return c.setResultOutput(1); }},
        VanishCase{"AfterTheOptionReport", 1, [](CUSBChannel& c) { return c.toggleInvertedOutput(); }}),
    [](const ::testing::TestParamInfo<VanishCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace zx::test
