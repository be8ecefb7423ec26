#pragma once
// One key-down event of a keyboard-type scanner, as every keyboard reader delivers it: the key's
// virtual-key code (VirtualKeys.h) and the character it types with the keyboard's current
// modifier state, if any.

#include <cstdint>
#include <optional>

namespace zx {

struct ScannerKey {
    std::uint32_t virtualKey = 0;
    std::optional<char> character;  // an 8-bit character; none for keys that type nothing

    friend bool operator==(const ScannerKey&, const ScannerKey&) = default;
};

}  // namespace zx
