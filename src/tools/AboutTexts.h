#pragma once
// The texts of the About window: the firmware and program version lines and the program's
// release history.

#include <cstdint>
#include <span>
#include <string>

#include "tools/UpdateVersion.h"

namespace zx {

struct ReleaseEntry {
    int number;
    const char* date;  // year.month.day, as the release notes have always written it
    const char* version;
    const char* note;
};

// "major.minor.BUILD": the version byte's high and low nibble, then the build byte as two hex
// digits ("1.2.AA").
std::string FirmwareVersionText(std::uint8_t versionByte, std::uint8_t build);

// "major.minor.build.revision", minor and revision cut to their low 8 bits.
std::string ProgramVersionText(const ProgramVersion& version);

// Every release, oldest first; the last one is this program.
std::span<const ReleaseEntry> ReleaseHistory();

}  // namespace zx
