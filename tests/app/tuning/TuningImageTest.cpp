// The bytes the tuning dialogs write for given control values, the delay sequence's text, and
// the edits that are refused before anything is written.
#include <gtest/gtest.h>

#include <numeric>

#include "CaseNames.h"
#include "app/tuning/T46Image.h"
#include "app/tuning/T56Image.h"

namespace zx {
namespace {

TEST(T46Image, ControlsOfAnImageAndTheImageTheyBuild) {
    // Only bit 2 of byte 0 and bytes 9 and 10 reach the controls here: the 9s in bytes 1–8 are
    // read past, and Build puts its own 0, 10, 16, 0, 0, 1, 0, 0 there whatever the controls say.
    const std::array<std::uint8_t, 11> read{0x04, 9, 9, 9, 9, 9, 9, 9, 9, 6, 8};
    EXPECT_EQ(T46Image::ControlsOf(read), (T46Controls{true, 6, 8}));
    EXPECT_EQ(T46Image::Build({false, 3, 12}), (T46Image::Bytes{0x00, 0, 10, 16, 0, 0, 1, 0, 0, 3, 12}));
    EXPECT_EQ(T46Image::Build({true, 16, 0}), (T46Image::Bytes{0x04, 0, 10, 16, 0, 0, 1, 0, 0, 16, 0}));
}

// OK without a change still rewrites bytes 1–8 and clears every bit of byte 0 but bit 2.
TEST(T46Image, UnchangedControlsRewriteTheFixedBytes) {
    T46Image::Bytes read;
    // With every bit set, byte 0 keeps only bit 2 (0x04), and the 255 in bytes 9 and 10 is written
    // back as 16.
    read.fill(0xFF);
    EXPECT_EQ(T46Image::Build(T46Image::ControlsOf(read)),
              (T46Image::Bytes{0x04, 0, 10, 16, 0, 0, 1, 0, 0, 16, 16}));
}

TEST(T46Image, ShortObjectReadsAsZerosBeyondItsEnd) {
    // The third control comes from byte 10, which this 10-byte object lacks, so it reads as 0
    // rather than failing.
    const std::array<std::uint8_t, 10> read{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    EXPECT_EQ(T46Image::ControlsOf(read), (T46Controls{false, 7, 0}));
}

// The image of the virtual controller as delivered.
T56Image::Bytes Delivered() {
    // Byte 0 has bit 0 set, bytes 4–35 hold the delay values 10 to 41, and byte 36 is 1, which
    // ControlsOf shows as the Or mode.
    T56Image::Bytes image{0x01, 0, 1, 12};
    for (std::size_t i = 0; i < 32; ++i) image[4 + i] = static_cast<std::uint8_t>(10 + i);
    image[36] = 1;
    image[37] = 20;
    image[40] = 16;
    image[41] = 30;
    return image;
}

TEST(T56Image, DelaySequenceTextHasThreeDigitGroupsSixteenPerLine) {
    T56Image::Bytes image{};
    std::fill(image.begin() + 4, image.begin() + 36, 7);
    std::string line;
    for (int i = 0; i < 16; ++i) line += "007,";
    // Each value takes three digits with leading zeros and a comma; the first line of 16 keeps its
    // last comma before the CRLF and the second drops it, so 32 values give 31 commas.
    const std::string expected = line + "\r\n" + line.substr(0, line.size() - 1) + "\r\n";
    EXPECT_EQ(T56Image::DelaySequenceText(image), expected);
    EXPECT_EQ(T56Image::DelaySequenceText(Delivered()).substr(0, 8), "010,011,");
}

TEST(T56Image, UnchangedControlsWriteBackTheImageRead) {
    const T56Image::Bytes image = Delivered();
    // Reading the controls and applying them unchanged must give back every byte of the delivered
    // image.
    const T56Image::Applied applied = T56Image::Apply(image, T56Image::ControlsOf(image));
    ASSERT_TRUE(applied.image) << applied.refusal;
    EXPECT_EQ(*applied.image, image);
}

TEST(T56Image, ControlValuesLandOnTheirBytes) {
    T56Image::Bytes read{};
    read[0] = 0xF0;  // bits other than bit 0 stay as read
    read[36] = 3;
    T56Controls c;
    c.enabled = true;
    c.calibration = true;
    c.optimalIntegration = true;
    c.multipleYFilter = true;  // byte 35: overwritten by the 32nd delay value
    c.noiseControl = true;
    c.mode = T56Controls::Mode::Or;
    // The values are written without leading zeros and with a CRLF after the 16th, in the layout
    // DelaySequenceText uses, so Apply reads i as delay value i and byte 4 + i becomes i.
    for (int i = 0; i < 32; ++i)
        c.delaySequence += std::to_string(i) + (i == 15 ? ",\r\n" : i < 31 ? "," : "\r\n");
    for (std::size_t i = 0; i < c.numbers.size(); ++i) c.numbers[i] = std::to_string(100 + i);

    const T56Image::Applied applied = T56Image::Apply(read, c);
    ASSERT_TRUE(applied.image) << applied.refusal;
    // Byte 0 gains bit 0 over the 0xF0 read; byte 3 takes numbers[0], byte 37 numbers[1] and bytes
    // 39–49 numbers[2] onward as 102 to 112, while bytes 1, 2 and 38 read 1 with the switches on.
    T56Image::Bytes expected{0xF1, 1, 1, 100};
    std::iota(expected.begin() + 4, expected.begin() + 36, 0);
    // Mode Or writes 1, replacing the 3 read into byte 36.
    expected[36] = 1;
    expected[37] = 101;
    expected[38] = 1;
    for (std::size_t byte = 39; byte < 50; ++byte)
        expected[byte] = static_cast<std::uint8_t>(byte - 39 + 102);
    EXPECT_EQ(*applied.image, expected);
}

// read goes into byte 36 of the delivered image, shown is the mode ControlsOf must report, checked
// is the mode set before Apply, and written is the byte 36 that Apply must give.
struct ModeCase {
    const char* name;
    std::uint8_t read;
    T56Controls::Mode shown;
    T56Controls::Mode checked;
    std::uint8_t written;
};

class T56Mode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(T56Mode, RadiosFollowByteThirtySix) {
    const ModeCase& c = GetParam();
    T56Image::Bytes image = Delivered();
    image[36] = c.read;
    T56Controls controls = T56Image::ControlsOf(image);
    EXPECT_EQ(controls.mode, c.shown);
    controls.mode = c.checked;
    const T56Image::Applied applied = T56Image::Apply(image, controls);
    ASSERT_TRUE(applied.image);
    EXPECT_EQ((*applied.image)[36], c.written);
}

using Mode = T56Controls::Mode;
// 1 and 3 map to Or and And in both directions; 2 matches neither, and Apply leaves it as 2 while
// Neither stays checked.
INSTANTIATE_TEST_SUITE_P(
    Modes, T56Mode,
    ::testing::Values(ModeCase{"or", 1, Mode::Or, Mode::Or, 1}, ModeCase{"and", 3, Mode::And, Mode::And, 3},
                      ModeCase{"or switched to and", 1, Mode::Or, Mode::And, 3},
                      ModeCase{"unknown 2 left alone", 2, Mode::Neither, Mode::Neither, 2}),
    [](const ::testing::TestParamInfo<ModeCase>& c) { return test::NameFromText(c.param.name); });

struct RefusalCase {
    const char* name;
    std::size_t field;      // number edit changed, or kNoField
    std::string text;       // its text, or the delay sequence's
    const char* mentioned;  // part of the refusal
};
// A field value of 99 makes the case edit the delay sequence instead of numbers[field].
constexpr std::size_t kSequence = 99;

class T56Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(T56Refusal, NothingIsAppliedAndTheReasonIsGiven) {
    const RefusalCase& c = GetParam();
    T56Controls controls = T56Image::ControlsOf(Delivered());
    (c.field == kSequence ? controls.delaySequence : controls.numbers[c.field]) = c.text;
    // Apply gets a fresh delivered image, so the refusal must come from the edited control alone
    // and must leave no image.
    const T56Image::Applied applied = T56Image::Apply(Delivered(), controls);
    EXPECT_FALSE(applied.image);
    EXPECT_NE(applied.refusal.find(c.mentioned), std::string::npos) << applied.refusal;
}

// Joins `values` copies of 10 with commas and no trailing comma; 0 gives an empty string.
std::string Sequence(int values) {
    std::string text;
    for (int i = 0; i < values; ++i) text += (i ? "," : "") + std::to_string(10);
    return text;
}

// Each case changes one control from the delivered values; the mentioned text names the field, the
// count of delay values, or the position of the bad one, e.g. Sequence(15) followed by ",," leaves
// the 16th value empty.
INSTANTIATE_TEST_SUITE_P(
    Edits, T56Refusal,
    ::testing::Values(RefusalCase{"integration time not a number", 0, "abc", "整合时间"},
                      RefusalCase{"noise threshold empty", 1, "", "杂讯滤除阈值"},
                      RefusalCase{"touch bias 256", 2, "256", "触摸偏压"},
                      RefusalCase{"offset limit negative", 4, "-1", "偏移限量"},
                      RefusalCase{"high Y divisor with a unit", 12, "12ms", "High Y 除数"},
                      RefusalCase{"31 delay values", kSequence, Sequence(31), "现在是 31 个"},
                      RefusalCase{"33 delay values", kSequence, Sequence(33), "现在是 33 个"},
                      RefusalCase{"trailing comma", kSequence, Sequence(32) + ",", "多余的逗号"},
                      RefusalCase{"delay value 300", kSequence, "300," + Sequence(31), "第 1 个数字"},
                      RefusalCase{"delay value missing", kSequence, Sequence(15) + ",," + Sequence(16),
                                  "第 16 个"},
                      RefusalCase{"delay value not a number", kSequence, Sequence(31) + ",x", "第 32 个"}),
    [](const ::testing::TestParamInfo<RefusalCase>& c) { return test::NameFromText(c.param.name); });

}  // namespace
}  // namespace zx
