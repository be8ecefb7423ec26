#pragma once
// Numbers in texts: the lenient reading the old settings files and the old dialogs always had
// (the number at the front of the text, 0 when there is none), and the strict reading of what an
// operator types into an edit box now (the whole text is the number, or it is refused).

#include <cstdint>
#include <optional>
#include <string_view>

namespace zx {

// The integer at the front of the text, as C's atoi reads it on the stations: leading white
// space, an optional sign and the digits that follow ("12abc" is 12, "0.5" is 0); no digits give
// 0, and a number beyond 32 bits gives INT32_MAX or INT32_MIN.
std::int32_t LeadingInteger(std::string_view text);

// The decimal number at the front of the text, as atof reads it ("0.5x" is 0.5); none gives 0.
double LeadingDecimal(std::string_view text);

// The whole text, blanks around it aside, as a decimal integer of 32 bits; nothing otherwise.
std::optional<std::int32_t> ExactInteger(std::string_view text);

// The whole text, blanks around it aside, as a plain unsigned decimal number (digits only) of at
// most `max`; nothing otherwise.
std::optional<std::uint32_t> ExactUnsigned(std::string_view text, std::uint32_t max);

// The whole text, blanks around it aside, as a finite decimal number ("12.5", "-3", ".5"; no
// exponent, no "inf"); nothing otherwise.
std::optional<double> ExactDecimal(std::string_view text);

}  // namespace zx
