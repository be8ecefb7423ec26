#pragma once
// Version numbers of the online update check. A version is four bytes a.b.c.d, compared as the
// unsigned 32-bit number a·2^24 + b·2^16 + c·2^8 + d.

#include <cstdint>
#include <optional>
#include <string_view>

#include "params/ProgramVersion.h"  // ProgramVersion, kProgramVersion

namespace zx {

// Each part cut to its low 8 bits.
std::uint32_t PackVersion(const ProgramVersion& version);

// The published version text "a.b.c.d". Every byte starts as 0xCC; a text with at least one "."
// is split at every "." and the parts fill a, b, c, d from the left, each as its leading decimal
// digits (0 when there are none) cut to the low 8 bits; parts after the fourth are ignored. So
// "1.3" is 1.3.204.204, "300.0.0.0" is 44.0.0.0 and "2a" counts as 2. No value when all four
// bytes are still 0xCC (no "." at all, for one).
std::optional<std::uint32_t> ParsePublishedVersion(std::string_view text);

}  // namespace zx
