#pragma once
// The version of this program (major, minor, build, revision), as the About window and the update
// check show it and as the parameter file records it. A station refuses parameter files written
// by a newer program and takes those of its own or an older one.

#include <array>
#include <cstdint>

namespace zx {

struct ProgramVersion {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t build = 0;
    std::int32_t revision = 0;

    // Compared part by part, major first. For parts of 0–255, as every station writes them, this
    // is the comparison of the four bytes packed into one number.
    friend auto operator<=>(const ProgramVersion&, const ProgramVersion&) = default;
};

inline constexpr ProgramVersion kProgramVersion{1, 3, 0, 27};

}  // namespace zx
