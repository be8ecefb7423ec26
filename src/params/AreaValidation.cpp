#include "params/AreaValidation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zx {

namespace {

constexpr std::int64_t kMaxGain = 255;
constexpr std::int64_t kMaxKeys = 32;

// Sums and products of the 32-bit fields are taken in 64 bits so that no stored value can
// overflow its way past a limit.
struct Node {
    std::int64_t x;
    std::int64_t y;
};

// Half-open ranges of X and Y lines.
struct Band {
    std::int64_t xBegin;
    std::int64_t xEnd;
    std::int64_t yBegin;
    std::int64_t yEnd;

    bool Holds(const Node& n) const { return n.x >= xBegin && n.x < xEnd && n.y >= yBegin && n.y < yEnd; }
};

// In the order whose names are "左上", "左下", "右上", "右下".
std::array<Node, 4> KeyCorners(const AreaSetting& key) {
    const std::int64_t xFirst = key.XORIGN;
    const std::int64_t yFirst = key.YORIGN;
    const std::int64_t xLast = xFirst + key.XSIZE - 1;
    const std::int64_t yLast = yFirst + key.YSIZE - 1;
    return {Node{xFirst, yFirst}, Node{xLast, yFirst}, Node{xFirst, yLast}, Node{xLast, yLast}};
}

bool AnyCornerIn(const std::array<Node, 4>& corners, const Band& band) {
    for (const Node& corner : corners) {
        if (band.Holds(corner)) {
            return true;
        }
    }
    return false;
}

// GAIN is 8 bits wide today, so this never fails; the check stays in its place in the order.
bool GainTooHigh(std::int64_t gain) {
    return gain > kMaxGain;
}

// Firmware 1.0 and 1.1 cannot place keys on the lines of the touch area's Y range.
bool RestrictsKeyPlacement(std::uint8_t versionByte) {
    return (versionByte >> 4) == 1 && (versionByte & 0x0F) <= 1;
}

AreaValidation Refuse(int code, std::string message) {
    return AreaValidation{code, std::move(message)};
}

AreaValidation Accept() {
    return AreaValidation{AREA_OK, "没有发现任何错误"};
}

}  // namespace

AreaValidation ValidateAreaSettings(const AreaSetting& panel, const AreaSetting& key, const ControllerMatrix& matrix) {
    const std::int64_t panelXEnd = std::int64_t{panel.XORIGN} + panel.XSIZE;
    const std::int64_t panelYEnd = std::int64_t{panel.YORIGN} + panel.YSIZE;

    // An origin is refused only when it lies past the matrix's lines: an area may well start
    // further in than it is wide (X 20, width 10 on 32 lines).
    if (panel.XORIGN >= matrix.MatrixX) {
        return Refuse(AREA_PANEL_EXTENT, "屏体起始行值不能大于行宽度值");
    }
    if (panel.XSIZE < 3) {
        return Refuse(AREA_PANEL_EXTENT, "屏体行值不能小于3");
    }
    if (panelXEnd > matrix.MatrixX) {
        return Refuse(AREA_PANEL_EXTENT, "屏体起始行值与行宽度值不能大于硬件行宽度限制");
    }
    if (panel.YORIGN >= matrix.MatrixY) {
        return Refuse(AREA_PANEL_EXTENT, "屏体起始列值不能大于宽度列值");
    }
    if (panel.YSIZE < 3) {
        return Refuse(AREA_PANEL_EXTENT, "屏体列值不能小于3");
    }
    if (panelYEnd > matrix.MatrixY) {
        return Refuse(AREA_PANEL_EXTENT, "屏体起始列值与宽度列值不能大于硬件列值限制");
    }
    if (GainTooHigh(panel.GAIN)) {
        return Refuse(AREA_PANEL_GAIN, "屏体增益值不能大于255");
    }
    if (panel.THRESLOWER >= panel.THRESUPPER) {
        return Refuse(AREA_PANEL_THRESHOLDS, "触摸屏下限值不能大于上限值");
    }
    // A negative origin would index outside the grid and cannot be written to the controller's
    // 8-bit fields; checked after the rows above so that they keep their messages.
    if (panel.XORIGN < 0) {
        return Refuse(AREA_PANEL_EXTENT, "屏体起始行值不能小于0");
    }
    if (panel.YORIGN < 0) {
        return Refuse(AREA_PANEL_EXTENT, "屏体起始列值不能小于0");
    }

    if (key.ENABLE == 0) {
        return Accept();
    }
    if (std::int64_t{key.XSIZE} * key.YSIZE > kMaxKeys) {
        return Refuse(AREA_KEY_EXTENT, "按键数量总数不能大于32");
    }
    if (key.XSIZE <= 0) {
        return Refuse(AREA_KEY_EXTENT, "按键行值不能为0");
    }
    if (key.YSIZE <= 0) {
        return Refuse(AREA_KEY_EXTENT, "按键列值不能为0");
    }

    const std::array<Node, 4> corners = KeyCorners(key);
    if (RestrictsKeyPlacement(matrix.VersionByte)) {
        const Band above{0, panel.XORIGN, panel.YORIGN, panelYEnd};
        if (AnyCornerIn(corners, above)) {
            return Refuse(AREA_KEY_EXTENT, "此固件版本不支持按键行值在屏体上方");
        }
        const Band below{panel.XORIGN, matrix.MatrixX, panel.YORIGN, panelYEnd};
        if (AnyCornerIn(corners, below)) {
            return Refuse(AREA_KEY_EXTENT, "此固件版本不支持按键行值在屏体下方");
        }
    }

    const Band inside{panel.XORIGN, panelXEnd, panel.YORIGN, panelYEnd};
    static constexpr std::array<const char*, 4> kCornerNames{"左上", "左下", "右上", "右下"};
    std::string cornersInside;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (inside.Holds(corners[i])) {
            cornersInside += kCornerNames[i];
        }
    }
    if (!cornersInside.empty()) {
        return Refuse(AREA_KEY_EXTENT, "按键范围不能设置在屏内 " + cornersInside + " 角超限");
    }

    if (GainTooHigh(key.GAIN)) {
        return Refuse(AREA_KEY_GAIN, "按键增益值不能大于255");
    }
    if (key.THRESLOWER >= key.THRESUPPER) {
        return Refuse(AREA_KEY_THRESHOLDS, "按键下限值不能大于上限值");
    }
    // Keys outside the controller's matrix do not exist on the panel and would widen the grid
    // past the lines the controller streams; checked last so that the rows above keep their
    // messages.
    if (key.XORIGN < 0) {
        return Refuse(AREA_KEY_EXTENT, "按键起始行值不能小于0");
    }
    if (key.YORIGN < 0) {
        return Refuse(AREA_KEY_EXTENT, "按键起始列值不能小于0");
    }
    if (std::int64_t{key.XORIGN} + key.XSIZE > matrix.MatrixX) {
        return Refuse(AREA_KEY_EXTENT, "按键起始行值与行宽度值不能大于硬件行宽度限制");
    }
    if (std::int64_t{key.YORIGN} + key.YSIZE > matrix.MatrixY) {
        return Refuse(AREA_KEY_EXTENT, "按键起始列值与宽度列值不能大于硬件列值限制");
    }
    return Accept();
}

}  // namespace zx
