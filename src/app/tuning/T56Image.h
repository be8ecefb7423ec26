#pragma once
// The single-layer sensor object T56 as the sensor dialog edits it: the first 50 bytes.
//   byte 0       bit 0: advanced settings enabled (check 1062); the other bits stay as read
//   bytes 1, 2   check boxes 1063, 1064 (0 or 1)
//   bytes 4–35   the X delay sequence, 32 values (edit 1066)
//   byte 35      check box 1067, which the delay sequence's 32nd value overwrites on apply
//   byte 36      calculation mode: 1 "或" (radio 1068), 3 "与" (radio 1069)
//   byte 38      check box 1071
//   bytes 3, 37, 39–49  number edits (kT56NumberFields)
//
// Applying checks every number edit and the delay sequence before anything changes: a text
// that is not a whole number from 0 to 255, or a sequence of other than 32 such values, is
// refused with the reason, and the image is left alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zx {

struct T56NumberField {
    std::size_t byte;
    int control;
    const char* label;  // names the edit in a refusal
};

// The number edits in the order the dialog reads them.
inline constexpr std::array<T56NumberField, 13> kT56NumberFields{{
    {3, 1065, "整合时间"},
    {37, 1070, "杂讯滤除阈值"},
    {39, 1072, "触摸偏压"},
    {40, 1073, "基准尺度"},
    {41, 1074, "偏移限量"},
    {42, 1075, "Low Y 乘数（右）"},
    {43, 1076, "Low Y 乘数（左）"},
    {44, 1077, "Low Y 除数（右）"},
    {45, 1078, "Low Y 除数（左）"},
    {46, 1079, "High Y 乘数（右）"},
    {47, 1080, "High Y 乘数（左）"},
    {48, 1083, "High Y 除数（右）"},
    {49, 1084, "High Y 除数（左）"},
}};

struct T56Controls {
    enum class Mode { Neither, Or, And };  // which of the radios 1068 / 1069 is checked

    bool enabled = false;             // 1062
    bool calibration = false;         // 1063
    bool optimalIntegration = false;  // 1064
    bool multipleYFilter = false;     // 1067
    bool noiseControl = false;        // 1071
    Mode mode = Mode::Neither;
    std::string delaySequence;                                 // 1066
    std::array<std::string, kT56NumberFields.size()> numbers;  // as kT56NumberFields
    friend bool operator==(const T56Controls&, const T56Controls&) = default;
};

class T56Image {
  public:
    static constexpr std::size_t kSize = 50;
    static constexpr std::size_t kDelayStart = 4;
    static constexpr std::size_t kDelayValues = 32;
    static constexpr std::size_t kModeByte = 36;
    static constexpr std::uint8_t kModeOr = 1;
    static constexpr std::uint8_t kModeAnd = 3;
    using Bytes = std::array<std::uint8_t, kSize>;

    // The controls showing an image (a mode byte other than 1 or 3 checks neither radio).
    static T56Controls ControlsOf(const Bytes& image);
    // Bytes 4–35 as three-digit values, "," between them, CR LF after the 16th and the 32nd.
    static std::string DelaySequenceText(const Bytes& image);

    struct Applied {
        std::optional<Bytes> image;  // none when refused
        std::string refusal;         // why, for the operator
    };
    // The image after the controls, starting from the image read.
    static Applied Apply(const Bytes& image, const T56Controls& controls);
};

}  // namespace zx
