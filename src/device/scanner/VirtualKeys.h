#pragma once
// The key codes the scanner's trigger logic works with: Windows virtual-key codes, the codes the
// trigger rules were written for. Keyboard readers (evdev, the main window's key events, the
// simulator) translate their own key codes into these.

#include <cstdint>

namespace zx::vk {

inline constexpr std::uint32_t kTab = 0x09;
inline constexpr std::uint32_t kLineFeed = 0x0A;  // no key sends it; kept for the focus path's table
inline constexpr std::uint32_t kReturn = 0x0D;
inline constexpr std::uint32_t kShift = 0x10;
inline constexpr std::uint32_t kControl = 0x11;
inline constexpr std::uint32_t kMenu = 0x12;  // Alt
inline constexpr std::uint32_t kCapital = 0x14;
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
inline constexpr std::uint32_t kPrior = 0x21;
inline constexpr std::uint32_t kNext = 0x22;
inline constexpr std::uint32_t kEnd = 0x23;
inline constexpr std::uint32_t kHome = 0x24;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kUp = 0x26;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kDown = 0x28;
inline constexpr std::uint32_t kInsert = 0x2D;
inline constexpr std::uint32_t kDelete = 0x2E;
inline constexpr std::uint32_t kDigit0 = 0x30;   // '0' … '9': 0x30 … 0x39
inline constexpr std::uint32_t kLetterA = 0x41;  // 'A' … 'Z': 0x41 … 0x5A
inline constexpr std::uint32_t kNumpad0 = 0x60;  // keypad digits: 0x60 … 0x69
inline constexpr std::uint32_t kMultiply = 0x6A;
inline constexpr std::uint32_t kAdd = 0x6B;
inline constexpr std::uint32_t kSubtract = 0x6D;
inline constexpr std::uint32_t kDecimal = 0x6E;
inline constexpr std::uint32_t kDivide = 0x6F;
inline constexpr std::uint32_t kF1 = 0x70;  // F1 … F12: 0x70 … 0x7B
inline constexpr std::uint32_t kNumLock = 0x90;
// Punctuation keys of a US keyboard: outside the printable range, so the keyboard-watch path
// never appends them although they type characters.
inline constexpr std::uint32_t kOem1 = 0xBA;       // ; :
inline constexpr std::uint32_t kOemPlus = 0xBB;    // = +
inline constexpr std::uint32_t kOemComma = 0xBC;   // , <
inline constexpr std::uint32_t kOemMinus = 0xBD;   // - _
inline constexpr std::uint32_t kOemPeriod = 0xBE;  // . >
inline constexpr std::uint32_t kOem2 = 0xBF;       // / ?
inline constexpr std::uint32_t kOem3 = 0xC0;       // ` ~
inline constexpr std::uint32_t kOem4 = 0xDB;       // [ {
inline constexpr std::uint32_t kOem5 = 0xDC;       // \ |
inline constexpr std::uint32_t kOem6 = 0xDD;       // ] }
inline constexpr std::uint32_t kOem7 = 0xDE;       // ' "

// The codes whose key the trigger logic may turn into a character.
constexpr bool IsPrintable(std::uint32_t code) {
    return code >= 0x20 && code <= 0x7E;
}

}  // namespace zx::vk
