#pragma once
// How the station finds its touch controller on the bus.

#include <cstdint>

namespace zx {

constexpr std::uint16_t kMaxTouchVendorId = 0x03EB;
constexpr std::uint16_t kMaxTouchProductId = 0x212C;
inline constexpr const char* kMaxTouchManufacturer = "Atmel";
inline constexpr const char* kMaxTouchProduct = "Atmel maXTouch Control";

}  // namespace zx
