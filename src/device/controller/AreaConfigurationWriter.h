#pragma once
// Writing both test areas to the controller as every change of the areas does it: the touch
// thresholds, the touch area (always enabled), the key thresholds and the key area, then a
// backup of the configuration to the controller's non-volatile memory so that it survives a
// reset. The first failed write ends it without a backup: a reset then brings back the
// configuration the controller had before.
//
// A controller without a key array has nowhere to keep a key area; a disabled one is then not
// written at all.

#include "device/controller/ObjectProtocol.h"
#include "params/AreaSetting.h"

namespace zx {

struct AreaWriteResult {
    int code = 0;                // 0, or the failed write's result
    const char* step = nullptr;  // which write failed, for the operator
};

class AreaConfigurationWriter {
public:
    static constexpr const char* kTouchLimits = "触摸屏阈值";
    static constexpr const char* kTouchArea = "触摸屏区域";
    static constexpr const char* kKeyLimits = "按键阈值";
    static constexpr const char* kKeyArea = "按键区域";
    static constexpr const char* kBackUp = "备份";

    explicit AreaConfigurationWriter(ObjectProtocol& protocol) : protocol_(protocol) {}

    AreaWriteResult WriteAreas(const AreaSetting& touch, const AreaSetting& key);

private:
    ObjectProtocol& protocol_;
};

}  // namespace zx
