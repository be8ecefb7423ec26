/*
 * Builds the adjacent-node dialog's description and caption for a scope, numbering lines from the
 * grid's base. Points print with tx for the Y line and rx for the X line; a kind outside the three
 * known ones gets the dialog's fixed texts.
 */
#include "app/adjacent/AdjacentScope.h"

namespace zx {

namespace {
const char* const kDialogCaption = "相邻点数据比较";
const char* const kDialogDescription =
    "所选区内所有的点与这个点相邻周围四个点的数据偏差监控，监控偏差超出设置范围的不能出PASS。";

// With base 1, y 0 and x 4 print as "(tx=1,rx=5)".
std::string Point(int y, int x, int base) {
    return "(tx=" + std::to_string(y + base) + ",rx=" + std::to_string(x + base) + ")";
}
}  // namespace

AdjacentScopeTexts DescribeAdjacentScope(const AdjacentScope& scope, int base) {
    const std::string range = "当前选择范围" + Point(scope.firstY, scope.firstX, base) + "-" +
                              Point(scope.lastY, scope.lastX, base);
    switch (scope.kind) {
        case AdjacentScope::kNode:
            return {"当前选择点" + Point(scope.firstY, scope.firstX, base), "相邻点数据比较(单点设置)"};
        case AdjacentScope::kTouchArea:
            return {range, "相邻点数据比较(所有触摸区域设置)"};
        case AdjacentScope::kRectangle:
            return {range, "相邻点数据比较(所选区域设置)"};
        default:
            return {kDialogDescription, kDialogCaption};
    }
}

}  // namespace zx
