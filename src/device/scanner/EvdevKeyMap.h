#pragma once
// Linux input key codes (KEY_*) to the virtual-key codes of the trigger logic, by the key's
// place on a US keyboard: letters and digits by their character, punctuation keys as the OEM
// codes 0xBA–0xDF, keypad digits as 0x60–0x69 while NumLock makes them type digits and as the
// navigation keys they are otherwise. 0 for a key without a code.

#include <cstdint>

namespace zx {

std::uint32_t VirtualKeyFromEvdev(unsigned code, bool keypadTypesDigits);

}  // namespace zx
