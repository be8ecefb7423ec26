#pragma once
// The capacitive-touch-engine object T46 as the gain dialog edits it: the first 11 bytes.
//   byte 0      bit 2: gain setting enabled (every other bit is written as 0)
//   bytes 1–8   always written as 0, 10, 16, 0, 0, 1, 0, 0
//   byte 9      X drive voltage
//   byte 10     ADC gain
// The dialog's sliders run from 0 to 16.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zx {

struct T46Controls {
    bool gainEnabled = false;  // check box 1061
    int xDriveVoltage = 0;     // slider 1060
    int adcGain = 0;           // slider 1059
    friend bool operator==(const T46Controls&, const T46Controls&) = default;
};

class T46Image {
  public:
    static constexpr std::size_t kSize = 11;
    static constexpr int kSliderMax = 16;
    using Bytes = std::array<std::uint8_t, kSize>;

    // The controls of an image as read; bytes the object does not have count as 0, slider
    // positions are held to the sliders' range.
    static T46Controls ControlsOf(std::span<const std::uint8_t> image);
    // A new image from the controls alone: nothing of the image read survives.
    static Bytes Build(const T46Controls& controls);
};

}  // namespace zx
