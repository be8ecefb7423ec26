#include "device/scanner/EvdevKeyMap.h"

#include <linux/input-event-codes.h>

#include <array>
#include <string_view>

#include "device/scanner/VirtualKeys.h"

namespace zx {

namespace {

struct KeyPair {
    unsigned code;
    std::uint32_t virtualKey;
};

// Keys whose code does not depend on NumLock.
constexpr std::array kFixedKeys{
    KeyPair{KEY_ESC, vk::kEscape},
    KeyPair{KEY_MINUS, vk::kOemMinus},
    KeyPair{KEY_EQUAL, vk::kOemPlus},
    KeyPair{KEY_BACKSPACE, 0x08},
    KeyPair{KEY_TAB, vk::kTab},
    KeyPair{KEY_LEFTBRACE, vk::kOem4},
    KeyPair{KEY_RIGHTBRACE, vk::kOem6},
    KeyPair{KEY_ENTER, vk::kReturn},
    KeyPair{KEY_LEFTCTRL, vk::kControl},
    KeyPair{KEY_SEMICOLON, vk::kOem1},
    KeyPair{KEY_APOSTROPHE, vk::kOem7},
    KeyPair{KEY_GRAVE, vk::kOem3},
    KeyPair{KEY_LEFTSHIFT, vk::kShift},
    KeyPair{KEY_BACKSLASH, vk::kOem5},
    KeyPair{KEY_COMMA, vk::kOemComma},
    KeyPair{KEY_DOT, vk::kOemPeriod},
    KeyPair{KEY_SLASH, vk::kOem2},
    KeyPair{KEY_RIGHTSHIFT, vk::kShift},
    KeyPair{KEY_KPASTERISK, vk::kMultiply},
    KeyPair{KEY_LEFTALT, vk::kMenu},
    KeyPair{KEY_SPACE, vk::kSpace},
    KeyPair{KEY_CAPSLOCK, vk::kCapital},
    KeyPair{KEY_NUMLOCK, vk::kNumLock},
    KeyPair{KEY_KPMINUS, vk::kSubtract},
    KeyPair{KEY_KPPLUS, vk::kAdd},
    KeyPair{KEY_KPENTER, vk::kReturn},
    KeyPair{KEY_RIGHTCTRL, vk::kControl},
    KeyPair{KEY_KPSLASH, vk::kDivide},
    KeyPair{KEY_RIGHTALT, vk::kMenu},
    KeyPair{KEY_HOME, vk::kHome},
    KeyPair{KEY_UP, vk::kUp},
    KeyPair{KEY_PAGEUP, vk::kPrior},
    KeyPair{KEY_LEFT, vk::kLeft},
    KeyPair{KEY_RIGHT, vk::kRight},
    KeyPair{KEY_END, vk::kEnd},
    KeyPair{KEY_DOWN, vk::kDown},
    KeyPair{KEY_PAGEDOWN, vk::kNext},
    KeyPair{KEY_INSERT, vk::kInsert},
    KeyPair{KEY_DELETE, vk::kDelete},
    KeyPair{KEY_F11, vk::kF1 + 10},
    KeyPair{KEY_F12, vk::kF1 + 11},
    KeyPair{KEY_102ND, 0xE2},
};

// Keypad keys: the digit they type with NumLock, the navigation key they are without.
struct KeypadKey {
    unsigned code;
    std::uint32_t digit;
    std::uint32_t navigation;
};
constexpr std::array kKeypadKeys{
    KeypadKey{KEY_KP0, vk::kNumpad0, vk::kInsert},    KeypadKey{KEY_KP1, vk::kNumpad0 + 1, vk::kEnd},
    KeypadKey{KEY_KP2, vk::kNumpad0 + 2, vk::kDown},  KeypadKey{KEY_KP3, vk::kNumpad0 + 3, vk::kNext},
    KeypadKey{KEY_KP4, vk::kNumpad0 + 4, vk::kLeft},  KeypadKey{KEY_KP5, vk::kNumpad0 + 5, 0x0C},
    KeypadKey{KEY_KP6, vk::kNumpad0 + 6, vk::kRight}, KeypadKey{KEY_KP7, vk::kNumpad0 + 7, vk::kHome},
    KeypadKey{KEY_KP8, vk::kNumpad0 + 8, vk::kUp},    KeypadKey{KEY_KP9, vk::kNumpad0 + 9, vk::kPrior},
    KeypadKey{KEY_KPDOT, vk::kDecimal, vk::kDelete},
};

constexpr const char* kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr unsigned kLetterRowStarts[] = {KEY_Q, KEY_A, KEY_Z};

}  // namespace

std::uint32_t VirtualKeyFromEvdev(unsigned code, bool keypadTypesDigits) {
    if (code >= KEY_1 && code <= KEY_9) return vk::kDigit0 + 1 + (code - KEY_1);
    if (code == KEY_0) return vk::kDigit0;
    for (std::size_t row = 0; row < std::size(kLetterRows); ++row) {
        const std::string_view letters = kLetterRows[row];
        if (code >= kLetterRowStarts[row] && code < kLetterRowStarts[row] + letters.size())
            return static_cast<unsigned char>(letters[code - kLetterRowStarts[row]]);
    }
    if (code >= KEY_F1 && code <= KEY_F10) return vk::kF1 + (code - KEY_F1);
    for (const KeyPair& key : kFixedKeys)
        if (key.code == code) return key.virtualKey;
    for (const KeypadKey& key : kKeypadKeys)
        if (key.code == code) return keypadTypesDigits ? key.digit : key.navigation;
    return 0;
}

}  // namespace zx
