#pragma once
// Type numbers of the controller objects the station uses.

#include <cstdint>

namespace zx::object {

constexpr std::uint8_t T5 = 5;      // message processor
constexpr std::uint8_t T6 = 6;      // command processor
constexpr std::uint8_t T7 = 7;      // power configuration
constexpr std::uint8_t T9 = 9;      // touch screen
constexpr std::uint8_t T15 = 15;    // key array
constexpr std::uint8_t T22 = 22;    // noise suppression
constexpr std::uint8_t T23 = 23;    // proximity
constexpr std::uint8_t T25 = 25;    // self test
constexpr std::uint8_t T37 = 37;    // debug diagnostic
constexpr std::uint8_t T38 = 38;    // user data
constexpr std::uint8_t T44 = 44;    // message count
constexpr std::uint8_t T46 = 46;    // capacitive touch engine
constexpr std::uint8_t T48 = 48;    // noise suppression
constexpr std::uint8_t T52 = 52;    // proximity key
constexpr std::uint8_t T54 = 54;    // switched off during the self test, like T22, T48 and T62
constexpr std::uint8_t T56 = 56;    // shieldless
constexpr std::uint8_t T62 = 62;    // noise suppression
constexpr std::uint8_t T100 = 100;  // multiple touch screen

// Bytes of the command processor.
constexpr std::uint16_t kT6Reset = 0;
constexpr std::uint16_t kT6BackUp = 1;
constexpr std::uint16_t kT6Diagnostic = 5;

}  // namespace zx::object
