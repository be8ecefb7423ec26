/*
 * Converts between T46's first 11 bytes and the gain dialog's three controls. Reading tolerates a
 * short image, while Build writes every byte anew.
 */
#include "app/tuning/T46Image.h"

#include <algorithm>

namespace zx {

namespace {
constexpr std::uint8_t kGainEnableBit = 0x04;
constexpr std::size_t kXDriveVoltage = 9;
constexpr std::size_t kAdcGain = 10;
constexpr std::array<std::uint8_t, 8> kFixedBytes{0, 10, 16, 0, 0, 1, 0, 0};  // bytes 1–8

// A byte past the image's end reads as 0; for example, a 9-byte read shows both sliders at 0.
std::uint8_t ByteAt(std::span<const std::uint8_t> image, std::size_t index) {
    return index < image.size() ? image[index] : 0;
}

// A byte above 16 shows as 16 (200 → 16), so a later Build writes 16.
int Slider(std::uint8_t value) {
    return std::min<int>(value, T46Image::kSliderMax);
}
}  // namespace

T46Controls T46Image::ControlsOf(std::span<const std::uint8_t> image) {
    return {(ByteAt(image, 0) & kGainEnableBit) != 0, Slider(ByteAt(image, kXDriveVoltage)),
            Slider(ByteAt(image, kAdcGain))};
}

T46Image::Bytes T46Image::Build(const T46Controls& controls) {
    Bytes bytes{};
    bytes[0] = controls.gainEnabled ? kGainEnableBit : 0;
    std::copy(kFixedBytes.begin(), kFixedBytes.end(), bytes.begin() + 1);
    // The clamp keeps values outside 0–16 from wrapping when narrowed to a byte.
    bytes[kXDriveVoltage] = static_cast<std::uint8_t>(std::clamp(controls.xDriveVoltage, 0, kSliderMax));
    bytes[kAdcGain] = static_cast<std::uint8_t>(std::clamp(controls.adcGain, 0, kSliderMax));
    return bytes;
}

}  // namespace zx
