// The acquisition thread writes the result output while the window thread toggles the output
// options: the bridge must see every operation's reports together, never mixed.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"

namespace zx::test {
namespace {

using sim::BridgeReport;

// Splits what the bridge received into commands (header + the reports the command carries).
std::vector<std::uint8_t> commandsOf(const std::vector<BridgeReport>& received, std::string& error) {
    std::vector<std::uint8_t> commands;
    for (std::size_t i = 0; i < received.size();) {
        const BridgeReport& header = received[i];
        if (header[0] != 0xAA || header[1] != 0x55) {
            error = "report " + std::to_string(i) + " is not a command header";
            return commands;
        }
        std::size_t carried = 0;
        switch (header[2]) {
            case 0x20:
                carried = 2;
                break;
            case 0x21:
                carried = 1;
                break;
            case 0x25:
                carried = 1;
                break;
            case 0x24:
            case 0x40:
                carried = 0;
                break;
            default:
                error = "unknown command at report " + std::to_string(i);
                return commands;
        }
        for (std::size_t k = 1; k <= carried; ++k) {
            if (i + k >= received.size() || (received[i + k][0] == 0xAA && received[i + k][1] == 0x55)) {
                error = "command at report " + std::to_string(i) + " was interrupted";
                return commands;
            }
        }
        commands.push_back(header[2]);
        i += 1 + carried;
    }
    return commands;
}

TEST(BridgeConcurrency, ResultWritesAndOptionTogglesNeverInterleave) {
    ChannelRig rig;
    CUSBChannel& channel = *rig.channel;
    ASSERT_EQ(channel.open(), bridge::result::kOk);
    ASSERT_EQ(channel.loadSettings(), bridge::result::kOk);
    const std::uint8_t options = channel.outputOptions();
    rig.bridge().setRecording(true);

    constexpr int kResultWrites = 40;
    constexpr int kToggles = 20;  // even: the options end as they started
    std::thread acquisition([&] {
        for (int i = 0; i < kResultWrites; ++i) channel.setResultOutput(static_cast<std::uint8_t>(i % 2));
    });
    std::thread window([&] {
        for (int i = 0; i < kToggles; ++i) {
            if (i % 4 < 2) {
                channel.toggleEnabledOutput();
            } else {
                channel.toggleInvertedOutput();
            }
            (void)channel.outputOptions();  // the menu's check mark, read without the lock
            // An operator's pace, so that toggles fall inside the result writes' pauses.
            std::this_thread::sleep_for(std::chrono::milliseconds{13});
        }
    });
    acquisition.join();
    window.join();

    std::string error;
    const std::vector<std::uint8_t> commands = commandsOf(rig.bridge().recordedReports(), error);
    ASSERT_TRUE(error.empty()) << error;

    // Operation level: a result write is status read + status write; a toggle is an output
    // control followed by the store's block read and block write.
    int resultWrites = 0;
    int toggles = 0;
    for (std::size_t i = 0; i < commands.size();) {
        if (commands[i] == 0x24) {
            ASSERT_LT(i + 1, commands.size());
            ASSERT_EQ(commands[i + 1], 0x25) << "result write split at command " << i;
            ++resultWrites;
            i += 2;
        } else {
            ASSERT_EQ(commands[i], 0x40) << "command " << i;
            ASSERT_LT(i + 2, commands.size());
            ASSERT_EQ(commands[i + 1], 0x21) << "toggle split at command " << i;
            ASSERT_EQ(commands[i + 2], 0x20) << "toggle split at command " << i;
            ++toggles;
            i += 3;
        }
    }
    EXPECT_EQ(resultWrites, kResultWrites);
    EXPECT_EQ(toggles, kToggles);
    EXPECT_EQ(channel.outputOptions(), options);
    EXPECT_EQ(rig.bridge().settingsBlock()[0], options);
    EXPECT_TRUE(rig.bridge().buzzerOn()) << "the last result written was 1";
}

}  // namespace
}  // namespace zx::test
