/*
 * Translates between T56's first 50 bytes and the sensor dialog's controls. ControlsOf turns bytes
 * into display state: flags, the radio choice, the formatted delay text and decimal strings. Apply
 * parses every text first and only then copies the image read and overlays the controls, so a
 * refusal leaves nothing half applied. The number fields are checked in kT56NumberFields order
 * before the delay sequence, so the first bad field is the one reported. Byte 0's other bits, and
 * byte 36 when neither radio is checked, pass through as read.
 */
#include "app/tuning/T56Image.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace zx {

namespace {

constexpr std::size_t kEnableByte = 0;
constexpr std::uint8_t kEnableBit = 0x01;
constexpr std::size_t kCalibrationByte = 1;
constexpr std::size_t kOptimalIntegrationByte = 2;
constexpr std::size_t kMultipleYFilterByte = 35;
constexpr std::size_t kNoiseControlByte = 38;
constexpr std::size_t kValuesPerLine = 16;
constexpr int kLargestValue = 255;

// An all-blank text gives an empty view; otherwise the slice runs from the first to the last
// non-blank character, so " 12\r\n" → "12".
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole number from 0 to 255, blanks around it allowed.
std::optional<std::uint8_t> ByteValue(std::string_view text) {
    const std::string_view digits = Trimmed(text);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kLargestValue) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// The text is trimmed so that the refusal shows what was typed without the blanks or line breaks
// around it.
std::string Quoted(std::string_view text) {
    return "“" + std::string(Trimmed(text)) + "”";
}

// The result always has at least one piece: n commas give n+1 pieces, empty ones included, so
// "1,,2," → "1", "", "2", "".
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return pieces;
        start = comma + 1;
    }
}

// The 32 values of the delay sequence, or why the text is refused.
std::optional<std::array<std::uint8_t, T56Image::kDelayValues>> DelayValues(std::string_view text,
                                                                            std::string& refusal) {
    const std::vector<std::string_view> pieces = SplitAtCommas(text);
    std::size_t numbers = 0;
    // Counts only the non-blank pieces, so that the refusal can tell a stray comma from a wrong
    // count of values.
    for (const std::string_view piece : pieces) numbers += Trimmed(piece).empty() ? 0 : 1;
    // Example: 32 values followed by a trailing comma give 33 pieces but 32 numbers, which is
    // reported as an extra comma; 31 values give 31 pieces and report "31 个".
    if (pieces.size() != T56Image::kDelayValues) {
        refusal = numbers == T56Image::kDelayValues ? std::string("X 延时序列中有多余的逗号。")
                                                    : "X 延时序列必须正好是 32 个以逗号分隔的数字，现在是 " +
                                                          std::to_string(numbers) + " 个。";
        return std::nullopt;
    }
    std::array<std::uint8_t, T56Image::kDelayValues> values{};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // A blank piece among the 32 fails here and is quoted as “”.
        const std::optional<std::uint8_t> value = ByteValue(pieces[i]);
        if (!value) {
            refusal = "X 延时序列的第 " + std::to_string(i + 1) + " 个数字必须是 0 到 255 之间的整数：" +
                      Quoted(pieces[i]);
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

}  // namespace

T56Controls T56Image::ControlsOf(const Bytes& image) {
    T56Controls controls;
    controls.enabled = (image[kEnableByte] & kEnableBit) != 0;
    controls.calibration = image[kCalibrationByte] != 0;
    controls.optimalIntegration = image[kOptimalIntegrationByte] != 0;
    controls.multipleYFilter = image[kMultipleYFilterByte] != 0;
    controls.noiseControl = image[kNoiseControlByte] != 0;
    // Any mode byte other than 1 or 3 maps to Neither.
    controls.mode = image[kModeByte] == kModeOr    ? T56Controls::Mode::Or
                    : image[kModeByte] == kModeAnd ? T56Controls::Mode::And
                                                   : T56Controls::Mode::Neither;
    controls.delaySequence = DelaySequenceText(image);
    for (std::size_t i = 0; i < kT56NumberFields.size(); ++i)
        controls.numbers[i] = std::to_string(image[kT56NumberFields[i].byte]);
    return controls;
}

std::string T56Image::DelaySequenceText(const Bytes& image) {
    std::string text;
    for (std::size_t i = 0; i < kDelayValues; ++i) {
        char value[8];
        // %03d pads each value to three digits (7 → "007"); the 8-byte buffer holds up to 255.
        std::snprintf(value, sizeof value, "%03d", image[kDelayStart + i]);
        text += value;
        // The comma comes before the line break, so the 16th value ends in ",\r\n" and the 32nd in
        // "\r\n" alone. Trimming lets the parser accept both.
        if (i + 1 < kDelayValues) text += ',';
        if ((i + 1) % kValuesPerLine == 0) text += "\r\n";
    }
    return text;
}

T56Image::Applied T56Image::Apply(const Bytes& image, const T56Controls& controls) {
    Applied applied;
    // The parsed values are kept in a local array until every check has passed.
    std::array<std::uint8_t, kT56NumberFields.size()> numbers{};
    for (std::size_t i = 0; i < kT56NumberFields.size(); ++i) {
        const std::optional<std::uint8_t> value = ByteValue(controls.numbers[i]);
        if (!value) {
            applied.refusal = std::string("“") + kT56NumberFields[i].label + "”必须是 0 到 255 之间的整数：" +
                              Quoted(controls.numbers[i]);
            return applied;
        }
        numbers[i] = *value;
    }
    const auto delays = DelayValues(controls.delaySequence, applied.refusal);
    if (!delays) return applied;

    Bytes out = image;
    // Only bit 0 is replaced; the other bits of byte 0 keep their read values.
    out[kEnableByte] =
        static_cast<std::uint8_t>((out[kEnableByte] & ~kEnableBit) | (controls.enabled ? kEnableBit : 0));
    out[kCalibrationByte] = controls.calibration ? 1 : 0;
    out[kOptimalIntegrationByte] = controls.optimalIntegration ? 1 : 0;
    out[kMultipleYFilterByte] = controls.multipleYFilter ? 1 : 0;  // the sequence's 32nd value follows
    out[kNoiseControlByte] = controls.noiseControl ? 1 : 0;
    // With Neither, byte 36 keeps its read value.
    if (controls.mode == T56Controls::Mode::Or) out[kModeByte] = kModeOr;
    if (controls.mode == T56Controls::Mode::And) out[kModeByte] = kModeAnd;
    // kDelayStart 4 + index 31 = byte 35, so this loop must run after the check-box write to byte
    // 35.
    for (std::size_t i = 0; i < kDelayValues; ++i) out[kDelayStart + i] = (*delays)[i];
    // The number fields (3, 37, 39–49) lie outside the delay range, so writing them last
    // overwrites nothing of it.
    for (std::size_t i = 0; i < kT56NumberFields.size(); ++i) out[kT56NumberFields[i].byte] = numbers[i];
    applied.image = out;
    return applied;
}

}  // namespace zx
