#include "app/NodeHeat.h"

namespace zx {

HeatColour FailureHeat(std::int64_t failures, std::int64_t most) {
    if (failures <= 0 || most <= 0) return {};
    const double share = static_cast<double>(failures) / static_cast<double>(most);
    return {255, static_cast<int>(220.0 * (1.0 - share)), share < 0.5 ? 120 : 0};
}

}  // namespace zx
