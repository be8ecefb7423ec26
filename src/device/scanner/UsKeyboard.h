#pragma once
// The keys of a US keyboard that type the ASCII characters: what a keyboard-type scanner
// presses for each character of its code. Used where keys are made up from text (the
// simulator) and where a toolkit reports keys by the character they type (the main window).

#include <optional>

#include "device/scanner/ScannerKey.h"

namespace zx {

// The key (with the character) that types `c`: letters and digits by their character,
// punctuation by the key it sits on (shifted ones too), CR as ENTER, TAB, ESC and SPACE.
// None for other characters.
std::optional<ScannerKey> UsKeyForCharacter(char c);

}  // namespace zx
