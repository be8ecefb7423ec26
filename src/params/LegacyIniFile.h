#pragma once
// The INI file of a parameter set of the older program versions: the touch and key areas
// (PANEL, KEY), the configuration byte (CONFIG), the twelve marks (MARK0 … MARK11) and the
// settings of the sample limits dialog (EXTERNPARA).
//
// Read the way the old stations read it: section and key names in any case, the first of
// repeated sections and keys counts, values trimmed and cut to 510 characters, a missing key
// reads as 0, numbers are the integer at the front of the value (LeadingInteger). A file copied
// from a Windows station imports as it is: CR LF line ends, a UTF-8 byte-order mark, UTF-16 with
// its byte-order mark, or GBK text.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "params/AreaSetting.h"
#include "params/MarkSetting.h"

namespace zx {

// EXTERNPARA: the band settings of the sample limits dialog; the texts go into its edit boxes as
// the file has them.
struct LegacyBandControls {
    std::int32_t PERCENTMODE = 0;  // check of "百分比模式"
    std::string PERCENTVAL = "0";  // text of the percentage
    std::int32_t OFFSETMODE = 0;   // check of "偏移量模式"
    std::string OFFSETUPPER = "0";
    std::string OFFSETLOWR = "0";

    friend bool operator==(const LegacyBandControls&, const LegacyBandControls&) = default;
};

struct LegacyIniSet {
    // The touch area is always enabled; THRESUPPER is at most 32000 and THRESLOWER at least
    // 10000 (as 16-bit values). The key area is enabled for any non-zero ENABLE and keeps its
    // thresholds as they are.
    AreaSetting panel{.ENABLE = 1};
    AreaSetting key;
    std::int32_t UICOLORMODE = 0;  // two bits
    std::int32_t TESTMODE = 0;     // two bits
    MarkSettings marks{};          // TYPE, ENABLE, X and Y, each cut to its field
    LegacyBandControls band;

    friend bool operator==(const LegacyIniSet&, const LegacyIniSet&) = default;
};

inline constexpr std::uint16_t kLegacyThresholdUpperCap = 32000;
inline constexpr std::uint16_t kLegacyThresholdLowerFloor = 10000;
// Larger files are not a parameter set (one is a few kilobytes).
inline constexpr std::uintmax_t kMaxLegacyIniBytes = 1024u * 1024u;

// The values of an INI file's text (its bytes as they are on disk).
LegacyIniSet LegacyIniFromText(std::string_view bytes);

struct LegacyIniRead {
    std::string problem;  // empty when the file was read; else why not (UTF-8)
    LegacyIniSet set;
};

LegacyIniRead ReadLegacyIni(const std::filesystem::path& file);

}  // namespace zx
