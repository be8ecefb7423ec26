// The virtual bridge firmware on its own: the answers of each command, the output-control
// checks, the settings block kept across runs, and the scenario switches.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "sim/bridge/VirtualBridge.h"

namespace zx::test {
namespace {

using sim::BridgeReport;
using sim::VirtualBridge;
using ::testing::ElementsAre;
// A zero timeout makes answer() return at once, so nullopt means nothing was queued at that
// moment.
constexpr std::chrono::milliseconds kNoWait{0};

// Zero-filled report with the given bytes at the front: payload({0xF9, 4}) is F9 04 followed by
// zeros.
BridgeReport payload(std::initializer_list<std::uint8_t> bytes) {
    BridgeReport result{};
    std::copy(bytes.begin(), bytes.end(), result.begin());
    return result;
}

// Header AA 55 40, then block, a zero, value and selector in bytes 3 to 6, and the signature from
// byte 7 onwards.
BridgeReport outputControl(std::uint8_t block, std::uint8_t value, std::uint8_t selector) {
    BridgeReport result = payload({0xAA, 0x55, 0x40, block, 0x00, value, selector});
    std::copy(bridge::kSignature.begin(), bridge::kSignature.end(), result.begin() + 7);
    return result;
}

class VirtualBridgeTest : public ::testing::Test {
  protected:
    void send(std::initializer_list<BridgeReport> reports) {
        for (const BridgeReport& r : reports) ASSERT_EQ(bridge.write(link, r), VirtualBridge::LinkResult::Ok);
    }
    // Any result other than Ok, a timeout included, becomes nullopt.
    std::optional<BridgeReport> answer() {
        BridgeReport r{};
        if (bridge.read(link, r, kNoWait) != VirtualBridge::LinkResult::Ok) return std::nullopt;
        return r;
    }

    VirtualBridge bridge;
    // Initialised after bridge because it is declared after it; value() throws if the fresh bridge
    // refuses a link.
    VirtualBridge::LinkId link = bridge.connect().value();
};

// Command 0x20 followed by block F9 and the data writes the block. Command 0x21 followed by F9 and
// length 64 reads it back. 0x24 reads the status and 0x25 writes it.
TEST_F(VirtualBridgeTest, AnswersEachCommandAsTheProtocolSays) {
    const BridgeReport block = pattern(0x10);
    send({payload({0xAA, 0x55, 0x20}), payload({0xF9}), block});
    EXPECT_EQ(answer(), std::nullopt) << "a block write is not answered";

    send({payload({0xAA, 0x55, 0x21}), payload({0xF9, 64})});
    EXPECT_EQ(answer(), block);

    send({payload({0xAA, 0x55, 0x24})});
    EXPECT_EQ(answer(), VirtualBridge::powerOnStatus());

    const BridgeReport status = pattern(0x30);
    send({payload({0xAA, 0x55, 0x25}), status});
    EXPECT_TRUE(answer().has_value()) << "a status write is acknowledged";
    EXPECT_EQ(bridge.statusBlock(), status);
    // The acknowledgement of the status write is the only answer it queues.
    EXPECT_EQ(answer(), std::nullopt);
}

TEST_F(VirtualBridgeTest, ABlockReadGivesOnlyTheRequestedLength) {
    bridge.setSettingsBlock(pattern(1));
    send({payload({0xAA, 0x55, 0x21}), payload({0xF9, 4})});
    // With length 4 only the first four bytes of the block come back, and the rest of the answer
    // is zero.
    EXPECT_EQ(answer(), payload({1, 2, 3, 4}));
}

TEST_F(VirtualBridgeTest, OutputControlNeedsTheSignatureAndTheSettingsBlock) {
    // Flipping a bit at byte 16 spoils the signature copied in from byte 7.
    BridgeReport unsigned_ = outputControl(0xF9, 0x02, 2);
    unsigned_[16] ^= 1;
    // Wrong signature, block F8 and selector 3: each is rejected, so settings byte 0 keeps its
    // value.
    send({unsigned_, outputControl(0xF8, 0x02, 2), outputControl(0xF9, 0x02, 3)});
    EXPECT_EQ(bridge.settingsBlock()[0], 0x01);

    // Accepted output control changes settings byte 0 from 0x01 to 0x03, and the next one changes
    // it to 0x02, with no answer either time.
    send({outputControl(0xF9, 0x02, 2)});
    EXPECT_EQ(bridge.settingsBlock()[0], 0x03);
    send({outputControl(0xF9, 0x00, 1)});
    EXPECT_EQ(bridge.settingsBlock()[0], 0x02);
    EXPECT_EQ(answer(), std::nullopt);
}

TEST_F(VirtualBridgeTest, ReportsWithoutACommandHeaderAreIgnored) {
    // A reversed header and an unknown command 0x99 are dropped, and they leave nothing behind
    // that would spoil the well-formed 0x24 that follows.
    send({payload({0x55, 0xAA, 0x24}), payload({0xAA, 0x55, 0x99})});
    EXPECT_EQ(answer(), std::nullopt);
    send({payload({0xAA, 0x55, 0x24})});
    EXPECT_TRUE(answer().has_value());
}

TEST_F(VirtualBridgeTest, UnpluggingKillsTheLinkResetsTheBuzzerAndKeepsTheSettings) {
    std::vector<bool> switches;
    bridge.setBuzzerObserver([&](bool on) { switches.push_back(on); });
    BridgeReport status = VirtualBridge::powerOnStatus();
    // Status byte 8 set to 1; together with the output control that follows it, this switches the
    // buzzer on.
    status[8] = 1;
    send({payload({0xAA, 0x55, 0x25}), status});
    send({outputControl(0xF9, 0x02, 2)});
    ASSERT_TRUE(bridge.buzzerOn());

    bridge.setPresent(false);
    EXPECT_FALSE(bridge.buzzerOn());
    EXPECT_THAT(switches, ElementsAre(true, false));
    EXPECT_EQ(bridge.write(link, payload({0xAA, 0x55, 0x24})), VirtualBridge::LinkResult::Gone);
    EXPECT_EQ(bridge.connect(), std::nullopt);

    // After replugging, only a new link works. The settings block keeps 0x03 while the status
    // returns to its power-on value.
    bridge.setPresent(true);
    EXPECT_EQ(bridge.write(link, payload({0xAA, 0x55, 0x24})), VirtualBridge::LinkResult::Gone)
        << "a link from before the unplug stays dead";
    link = bridge.connect().value();
    EXPECT_EQ(bridge.settingsBlock()[0], 0x03);
    EXPECT_EQ(bridge.statusBlock(), VirtualBridge::powerOnStatus());
}

TEST_F(VirtualBridgeTest, AReaderWaitingForAnAnswerLearnsOfTheUnplug) {
    // The unplug comes 20 ms in from another thread. The reader below waits up to 5 s, so Gone
    // rather than Timeout shows that it was woken up.
    std::thread unplugger([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
        bridge.setPresent(false);
    });
    BridgeReport r{};
    EXPECT_EQ(bridge.read(link, r, std::chrono::seconds{5}), VirtualBridge::LinkResult::Gone);
    // Joined before the fixture ends, so the lambda's reference to bridge stays valid.
    unplugger.join();
}

TEST_F(VirtualBridgeTest, ABridgeThatStopsAnsweringDoesNothingWithWhatItGets) {
    // While silent, the bridge takes in reports without acting on them: no answer comes and the
    // status write has no effect.
    bridge.setAnswering(false);
    send({payload({0xAA, 0x55, 0x21}), payload({0xF9, 64})});
    send({payload({0xAA, 0x55, 0x25}), pattern(9)});
    BridgeReport r{};
    EXPECT_EQ(bridge.read(link, r, std::chrono::milliseconds{20}), VirtualBridge::LinkResult::Timeout);
    EXPECT_EQ(bridge.statusBlock(), VirtualBridge::powerOnStatus());

    // Back to life it starts from a fresh command.
    bridge.setAnswering(true);
    // The two command sequences left half-done before must not carry over, so a lone 0x24 is
    // answered as usual.
    send({payload({0xAA, 0x55, 0x24})});
    EXPECT_EQ(answer(), VirtualBridge::powerOnStatus());
}

class VirtualBridgeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and the test name go into the directory, so separate tests and runs
        // never share a settings file.
        directory = std::filesystem::temp_directory_path() /
                    ("zx-bridge-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run before creating the directory afresh.
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        file = directory / "bridge.json";
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::filesystem::path directory;
    std::filesystem::path file;
};

TEST_F(VirtualBridgeFileTest, TheSettingsBlockSurvivesARestartOfTheSimulation) {
    {
        VirtualBridge first(file);
        EXPECT_EQ(first.settingsBlock(), VirtualBridge::factorySettings());
        const auto link = first.connect().value();
        // Output control comes first, because the later block write to F9 depends on it.
        first.write(link, outputControl(0xF9, 0x02, 2));
        first.write(link, payload({0xAA, 0x55, 0x20}));
        first.write(link, payload({0xF9}));
        BridgeReport block = pattern(0x03);
        first.write(link, block);
    }
    VirtualBridge second(file);
    EXPECT_EQ(second.settingsBlock(), pattern(0x03));
}

TEST_F(VirtualBridgeFileTest, AnUnreadableFileGivesTheFactorySettings) {
    // About 200 KB of nested brackets: a settings value of the right length sits next to an array
    // 100000 levels deep.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A value that is too short (two bytes), truncated JSON, and a valid-length value (128 hex
    // digits, 64 bytes) beside the deep array all give the factory settings.
    for (const std::string& text :
         {std::string("{ \"settingsBlock\": \"0102\" }"), std::string("{ \"settingsBl"),
          "{ \"settingsBlock\": \"" + std::string(128, '3') + "\", \"x\": " + deep + "}"}) {
        std::ofstream(file, std::ios::trunc) << text;
        VirtualBridge bridge(file);
        // Only the first 40 characters go into a failure message, because the third text is huge.
        EXPECT_EQ(bridge.settingsBlock(), VirtualBridge::factorySettings()) << text.substr(0, 40);
    }
}

}  // namespace
}  // namespace zx::test
