/*
 * Table-driven tests of ValidateAreaSettings. Each row starts from a valid touch area and key area
 * on a 32 × 52 matrix with version byte 0x20, changes one thing, and expects the code and message
 * of the first check that fails. Codes 0x400 and 0x401 cover the touch area's lines and
 * thresholds, 0x403 and 0x404 the key area's lines and thresholds, and 0 with the no-error text
 * means accepted. Rows also cover sums and products that overflow 32 bits, negative origins, key
 * bands that depend on the version byte, and the corner names reported when keys overlap the touch
 * area.
 */
#include "params/AreaValidation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "CaseNames.h"

namespace zx::test {
namespace {

// Version bytes 0x10 and 0x11 forbid keys on X lines before or after the touch area, while 0x12
// reports the overlap by corners instead. With 0x20, keys before the touch area are accepted.
constexpr std::uint8_t kFirmware20 = 0x20;
constexpr ControllerMatrix kMatrix{32, 52, kFirmware20};

// Upper 30000 above lower 20000 lets the threshold checks pass by default, and enable defaults to
// 1, so only the field a row changes can fail.
AreaSetting Area(std::int32_t x, std::int32_t y, std::int32_t xSize, std::int32_t ySize, std::uint8_t enable = 1) {
    AreaSetting area;
    area.XORIGN = x;
    area.YORIGN = y;
    area.XSIZE = xSize;
    area.YSIZE = ySize;
    area.ENABLE = enable;
    area.GAIN = 8;
    area.THRESUPPER = 30000;
    area.THRESLOWER = 20000;
    return area;
}

// Touch area on X lines 4..23 and Y lines 4..43 of a 32 × 52 matrix, keys outside it.
struct Areas {
    // The touch area covers X 4..23 (4 + 20 = 24, exclusive) and Y 4..43. The keys at X 26..29 and
    // Y 46..49 fit inside 32 and 52 and stay clear of the touch area.
    AreaSetting panel = Area(4, 4, 20, 40);
    AreaSetting key = Area(26, 46, 4, 4);
    ControllerMatrix matrix = kMatrix;
};

// change edits a fresh default Areas before validation; code and message are the expected result.
struct Case {
    const char* what;
    std::function<void(Areas&)> change;
    int code;
    std::string message;
};

// Gives gtest a readable row description in failure output instead of printing the std::function
// member's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class AreaValidationTest : public ::testing::TestWithParam<Case> {};

TEST_P(AreaValidationTest, GivesTheFirstFailingRowsCodeAndMessage) {
    Areas areas;
    GetParam().change(areas);
    const AreaValidation result = ValidateAreaSettings(areas.panel, areas.key, areas.matrix);
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_EQ(result.message, GetParam().message);
}

// The corner rows expect this prefix, then the names of the key corners that fall inside the touch
// area in a fixed order, then a suffix. For example, Area(22, 42, 4, 4) puts only its corner (22,
// 42) inside X 4..23 and Y 4..43.
const std::string kNoError = "没有发现任何错误";
const std::string kInside = "按键范围不能设置在屏内 ";

// Row 3 is 10 + 23 = 33 > 32. Row 10 is 3 × 11 = 33 > 32 keys. 65536 × 65536 wraps to 0 in 32
// bits, and -6 × -6 is 36, yet both are rejected. 4 × 8 = 32 keys is accepted at the limit. A key
// area at X 24..27 only touches the touch area's edge. With keys disabled, even nonsense key
// values pass.
INSTANTIATE_TEST_SUITE_P(
    Rows, AreaValidationTest,
    ::testing::Values(
        // Touch area.
        Case{"row 1: X origin past the matrix", [](Areas& s) { s.panel = Area(32, 4, 4, 40); }, 0x400,
             "屏体起始行值不能大于行宽度值"},
        Case{"row 2: two X lines", [](Areas& s) { s.panel.XSIZE = 2; s.panel.XORIGN = 0; }, 0x400,
             "屏体行值不能小于3"},
        Case{"row 3: X end 33 beyond the matrix", [](Areas& s) { s.panel.XORIGN = 10; s.panel.XSIZE = 23; },
             0x400, "屏体起始行值与行宽度值不能大于硬件行宽度限制"},
        Case{"row 3: a sum past 32 bits", [](Areas& s) {
                 s.panel.XORIGN = 10;
                 // 10 + INT32_MAX overflows a 32-bit sum; the row expects the range message, so a
                 // wrapped sum must not pass as in range.
                 s.panel.XSIZE = std::numeric_limits<std::int32_t>::max();
             },
             0x400, "屏体起始行值与行宽度值不能大于硬件行宽度限制"},
        Case{"row 4: Y origin past the matrix", [](Areas& s) { s.panel.YORIGN = 52; s.panel.YSIZE = 4; }, 0x400,
             "屏体起始列值不能大于宽度列值"},
        Case{"row 5", [](Areas& s) { s.panel.YORIGN = 0; s.panel.YSIZE = 2; }, 0x400, "屏体列值不能小于3"},
        Case{"row 6: Y end 53", [](Areas& s) { s.panel.YORIGN = 10; s.panel.YSIZE = 43; }, 0x400,
             "屏体起始列值与宽度列值不能大于硬件列值限制"},
        Case{"row 8: equal thresholds", [](Areas& s) { s.panel.THRESLOWER = s.panel.THRESUPPER; }, 0x401,
             "触摸屏下限值不能大于上限值"},
        Case{"row 8: lower above upper, compared unsigned",
             [](Areas& s) { s.panel.THRESLOWER = 40000; s.panel.THRESUPPER = 30000; }, 0x401,
             "触摸屏下限值不能大于上限值"},
        Case{"negative X origin of the touch area", [](Areas& s) { s.panel.XORIGN = -1; }, 0x400,
             "屏体起始行值不能小于0"},
        Case{"negative Y origin of the touch area", [](Areas& s) { s.panel.YORIGN = -3; }, 0x400,
             "屏体起始列值不能小于0"},
        // Keys disabled: nothing of the key area is looked at.
        Case{"row 9", [](Areas& s) { s.key = Area(-7, 300, 99, 0, 0); s.key.THRESLOWER = 9; s.key.THRESUPPER = 1; },
             0, kNoError},
        // Key area.
        Case{"row 10: 3 x 11 keys", [](Areas& s) { s.key = Area(26, 0, 3, 11); }, 0x403, "按键数量总数不能大于32"},
        Case{"row 10: a product past 32 bits", [](Areas& s) { s.key.XSIZE = 65536; s.key.YSIZE = 65536; }, 0x403,
             "按键数量总数不能大于32"},
        Case{"row 10: two negative sizes", [](Areas& s) { s.key.XSIZE = -6; s.key.YSIZE = -6; }, 0x403,
             "按键数量总数不能大于32"},
        Case{"row 11", [](Areas& s) { s.key.XSIZE = 0; }, 0x403, "按键行值不能为0"},
        Case{"row 11: negative", [](Areas& s) { s.key.XSIZE = -1; }, 0x403, "按键行值不能为0"},
        Case{"row 12", [](Areas& s) { s.key.YSIZE = 0; }, 0x403, "按键列值不能为0"},
        Case{"row 13: firmware 1.0, keys on X lines before the touch area",
             [](Areas& s) { s.matrix.VersionByte = 0x10; s.key = Area(0, 10, 2, 2); }, 0x403,
             "此固件版本不支持按键行值在屏体上方"},
        Case{"row 14: firmware 1.1, keys on X lines after the touch area",
             [](Areas& s) { s.matrix.VersionByte = 0x11; s.key = Area(26, 10, 2, 2); }, 0x403,
             "此固件版本不支持按键行值在屏体下方"},
        Case{"row 14: firmware 1.0 counts the touch area's own lines as below",
             [](Areas& s) { s.matrix.VersionByte = 0x10; s.key = Area(10, 10, 2, 2); }, 0x403,
             "此固件版本不支持按键行值在屏体下方"},
        Case{"row 15: firmware 1.2 has no bands", [](Areas& s) { s.matrix.VersionByte = 0x12; s.key = Area(10, 10, 2, 2); },
             0x403, kInside + "左上左下右上右下" + " 角超限"},
        Case{"row 15: first corner only", [](Areas& s) { s.key = Area(22, 42, 4, 4); }, 0x403,
             kInside + "左上" + " 角超限"},
        Case{"row 15: second corner only", [](Areas& s) { s.key = Area(2, 42, 4, 4); }, 0x403,
             kInside + "左下" + " 角超限"},
        Case{"row 15: third corner only", [](Areas& s) { s.key = Area(22, 2, 4, 4); }, 0x403,
             kInside + "右上" + " 角超限"},
        Case{"row 15: fourth corner only", [](Areas& s) { s.key = Area(2, 2, 4, 4); }, 0x403,
             kInside + "右下" + " 角超限"},
        Case{"row 15: first and third corners", [](Areas& s) { s.key = Area(22, 30, 4, 2); }, 0x403,
             kInside + "左上右上" + " 角超限"},
        Case{"row 17: equal thresholds", [](Areas& s) { s.key.THRESLOWER = s.key.THRESUPPER; }, 0x404,
             "按键下限值不能大于上限值"},
        Case{"negative X origin of the keys", [](Areas& s) { s.key.XORIGN = -2; }, 0x403, "按键起始行值不能小于0"},
        Case{"negative Y origin of the keys", [](Areas& s) { s.key.YORIGN = -1; }, 0x403, "按键起始列值不能小于0"},
        Case{"keys past the matrix's X lines", [](Areas& s) { s.key.XORIGN = 30; }, 0x403,
             "按键起始行值与行宽度值不能大于硬件行宽度限制"},
        Case{"keys past the matrix's Y lines", [](Areas& s) { s.key.YORIGN = 50; }, 0x403,
             "按键起始列值与宽度列值不能大于硬件列值限制"},
        // Accepted.
        Case{"row 18", [](Areas&) {}, 0, kNoError},
        Case{"row 18: 4 x 8 keys", [](Areas& s) { s.key = Area(24, 44, 4, 8); }, 0, kNoError},
        Case{"row 18: full matrix, keys disabled", [](Areas& s) { s.panel = Area(0, 0, 32, 52); s.key.ENABLE = 0; }, 0,
             kNoError},
        Case{"row 18: X origin 20 beyond the width 10, inside the matrix",
             [](Areas& s) { s.panel = Area(20, 4, 10, 40); s.key.ENABLE = 0; }, 0, kNoError},
        Case{"row 18: Y origin 30 beyond the height 20, inside the matrix",
             [](Areas& s) { s.panel = Area(4, 30, 20, 20); s.key.ENABLE = 0; }, 0, kNoError},
        Case{"row 18: keys touching the touch area's edge", [](Areas& s) { s.key = Area(24, 40, 4, 4); }, 0, kNoError},
        Case{"row 18: firmware 1.0 with keys beside the touch area's Y lines",
             [](Areas& s) { s.matrix.VersionByte = 0x10; s.key = Area(0, 44, 4, 8); }, 0, kNoError},
        Case{"row 18: firmware 2.0 with keys on X lines before the touch area",
             [](Areas& s) { s.key = Area(0, 10, 2, 2); }, 0, kNoError}),
    [](const ::testing::TestParamInfo<Case>& row) { return NameFromText(row.param.what); });

}  // namespace
}  // namespace zx::test
