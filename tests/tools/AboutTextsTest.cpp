/*
 * Checks how version texts are formatted and that the release list is consistent. The firmware
 * text splits the first byte into two nibbles written in decimal, then writes the second byte as
 * two uppercase hex digits. The program text keeps only the low byte of each component. The
 * release list must number its entries consecutively from 1, with strictly rising versions, and
 * end at this program's own version.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/AboutTexts.h"

namespace zx {
namespace {

TEST(AboutTexts, FirmwareVersionIsNibblesAndTwoHexDigits) {
    // 0x12 gives nibbles 1 and 2, and 0xFF gives 15 and 15. The second byte keeps a leading zero,
    // as 0x05 becomes 05.
    EXPECT_EQ(FirmwareVersionText(0x12, 0xAA), "1.2.AA");
    EXPECT_EQ(FirmwareVersionText(0x20, 0x05), "2.0.05");
    EXPECT_EQ(FirmwareVersionText(0xFF, 0x00), "15.15.00");
}

TEST(AboutTexts, ProgramVersionIsThisRelease) {
    EXPECT_EQ(ProgramVersionText(kProgramVersion), "1.3.0.27");
    // 259 is 0x103, so its low byte is 3; 283 is 0x11B, so its low byte is 27.
    EXPECT_EQ(ProgramVersionText({1, 259, 0, 283}), "1.3.0.27");  // minor and revision keep their low byte
}

TEST(AboutTexts, ReleaseHistoryRunsFromTheFirstReleaseToThisOne) {
    const auto releases = ReleaseHistory();
    ASSERT_EQ(releases.size(), 38u);
    EXPECT_EQ(releases.front().number, 1);
    EXPECT_STREQ(releases.front().date, "2017.04.04");
    EXPECT_STREQ(releases.front().version, "1.0.0.1");
    EXPECT_STREQ(releases.front().note, "Initial release.");
    EXPECT_EQ(releases.back().number, 38);
    EXPECT_STREQ(releases.back().date, "2022.02.18");
    EXPECT_STREQ(releases.back().version, ProgramVersionText(kProgramVersion).c_str());
    EXPECT_STREQ(releases.back().note, "Changed file format to .csv");
    // Each version is dereferenced after parsing, so every published version text must parse.
    for (std::size_t i = 1; i < releases.size(); ++i) {
        EXPECT_EQ(releases[i].number, releases[i - 1].number + 1);
        EXPECT_GT(*ParsePublishedVersion(releases[i].version),
                  *ParsePublishedVersion(releases[i - 1].version))
            << releases[i].version;
    }
}

}  // namespace
}  // namespace zx
