#pragma once
// One test area as the touch controller holds it: the touch area (PANEL) or the key area (KEY).
// The field names are the program's own key names, also used by the parameter file.

#include <cstdint>

namespace zx {

struct AreaSetting {
    std::int32_t XORIGN = 0;  // first X line of the area
    std::int32_t YORIGN = 0;  // first Y line of the area
    std::int32_t XSIZE = 0;   // number of X lines
    std::int32_t YSIZE = 0;   // number of Y lines
    std::uint8_t GAIN = 0;    // the controller gain of the area
    std::uint8_t ENABLE = 0;  // 1 = the area exists; the touch area always has 1
    std::uint16_t THRESUPPER = 0;
    std::uint16_t THRESLOWER = 0;

    friend bool operator==(const AreaSetting&, const AreaSetting&) = default;
};

}  // namespace zx
