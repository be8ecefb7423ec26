/*
 * Packs version numbers into one comparable 32-bit value, with a in the top byte down to d in the
 * bottom byte, and parses the published version text into the same form.
 */
#include "tools/UpdateVersion.h"

#include <array>

namespace zx {

namespace {

// Marks a byte that no part filled. If all four bytes still hold this mark, ParsePublishedVersion
// returns no version.
constexpr std::uint8_t kUnset = 0xCC;

std::uint32_t Pack(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (a & 0xFFu) << 24 | (b & 0xFFu) << 16 | (c & 0xFFu) << 8 | (d & 0xFFu);
}

// The low 8 bits of the number the part's leading digits spell.
std::uint8_t LeadingNumber(std::string_view part) {
    unsigned value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') break;
        // Masking at every step keeps the value within a byte. Example: "300" goes 3, 30, then 300
        // & 0xFF = 44.
        value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFu;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint32_t PackVersion(const ProgramVersion& version) {
    return Pack(static_cast<std::uint32_t>(version.major), static_cast<std::uint32_t>(version.minor),
                static_cast<std::uint32_t>(version.build), static_cast<std::uint32_t>(version.revision));
}

std::optional<std::uint32_t> ParsePublishedVersion(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{kUnset, kUnset, kUnset, kUnset};
    // A text without any '.' skips the loop, leaves every byte unset, and so yields no value.
    if (text.find('.') != std::string_view::npos) {
        std::size_t index = 0;
        std::size_t start = 0;
        while (index < bytes.size()) {
            const std::size_t dot = text.find('.', start);
            bytes[index++] =
                LeadingNumber(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
    }
    if (bytes == std::array<std::uint8_t, 4>{kUnset, kUnset, kUnset, kUnset}) return std::nullopt;
    return Pack(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace zx
