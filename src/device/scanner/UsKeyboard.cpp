/*
 * Maps one ASCII character to the US-keyboard key that types it. Ranges come first, then the
 * whitespace and control keys, then the shifted-digit string, then the punctuation table. Every
 * result keeps the character itself next to the key code.
 */
#include "device/scanner/UsKeyboard.h"

#include <string_view>

#include "device/scanner/VirtualKeys.h"

namespace zx {

namespace {

// Each punctuation key with its unshifted and shifted character.
struct PunctuationKey {
    char plain;
    char shifted;
    std::uint32_t virtualKey;
};
constexpr PunctuationKey kPunctuation[] = {
    {';', ':', vk::kOem1},     {'=', '+', vk::kOemPlus},   {',', '<', vk::kOemComma},
    {'-', '_', vk::kOemMinus}, {'.', '>', vk::kOemPeriod}, {'/', '?', vk::kOem2},
    {'`', '~', vk::kOem3},     {'[', '{', vk::kOem4},      {'\\', '|', vk::kOem5},
    {']', '}', vk::kOem6},     {'\'', '"', vk::kOem7},
};
// A character's position in this string is the digit key it sits on: ')' at index 0 is the 0 key,
// so '@' at index 2 gives kDigit0 + 2 = 0x32.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

}  // namespace

std::optional<ScannerKey> UsKeyForCharacter(char c) {
    // For digits and capital letters the character code already equals the virtual-key code
    // (0x30–0x39, 0x41–0x5A).
    if (c >= '0' && c <= '9') return ScannerKey{static_cast<std::uint32_t>(c), c};
    if (c >= 'A' && c <= 'Z') return ScannerKey{static_cast<std::uint32_t>(c), c};
    // A lowercase letter takes its capital's key code but keeps its own character: 'b' gives 'b' −
    // 'a' + 'A' = 0x42 with character 'b'.
    if (c >= 'a' && c <= 'z') return ScannerKey{static_cast<std::uint32_t>(c - 'a' + 'A'), c};
    switch (c) {
        case ' ':
            return ScannerKey{vk::kSpace, c};
        case '\r':
            return ScannerKey{vk::kReturn, c};
        case '\t':
            return ScannerKey{vk::kTab, c};
        case '\x1b':
            return ScannerKey{vk::kEscape, c};
        default:
            break;
    }
    if (const std::size_t digit = kShiftedDigits.find(c); digit != std::string_view::npos)
        return ScannerKey{vk::kDigit0 + static_cast<std::uint32_t>(digit), c};
    // Either character of a pair finds the same key, so ';' and ':' both give kOem1.
    for (const PunctuationKey& key : kPunctuation)
        if (c == key.plain || c == key.shifted) return ScannerKey{key.virtualKey, c};
    // Reached by LF, other control characters and bytes above 0x7E.
    return std::nullopt;
}

}  // namespace zx
