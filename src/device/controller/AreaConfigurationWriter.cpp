/*
 * Writes the touch and key areas with their threshold limits in a fixed order, then backs the
 * configuration up, reporting which step failed. The value from TakeLink lives until WriteAreas
 * returns, spanning every write and the backup.
 */
#include "device/controller/AreaConfigurationWriter.h"

#include <vector>

#include "device/controller/ObjectType.h"
#include "device/controller/PanelAreas.h"
#include "device/controller/SignalLimits.h"

namespace zx {

namespace {

std::vector<SignalLimit> LimitsOf(const AreaSetting& area, std::uint8_t enabled) {
    // One limit entry built from the area's upper and lower thresholds and the given enable flag.
    return {SignalLimit{1, area.THRESUPPER, area.THRESLOWER, enabled}};
}

}  // namespace

AreaWriteResult AreaConfigurationWriter::WriteAreas(const AreaSetting& touch, const AreaSetting& key) {
    const auto link = protocol_.TakeLink();
    PanelAreas areas(protocol_);
    SignalLimits limits(protocol_);
    AreaSetting enabledTouch = touch;
    enabledTouch.ENABLE = 1;
    if (const int rc = limits.Write(object::T9, LimitsOf(touch, 1)); rc != 0) return {rc, kTouchLimits};
    if (const int rc = areas.WriteTouchArea(enabledTouch); rc != 0) return {rc, kTouchArea};
    const bool keyArrayPresent = protocol_.ObjectInstances(object::T15) > 0;
    if (keyArrayPresent || key.ENABLE != 0) {
        // The key thresholds carry the key area's own enable flag, while the touch ones are always
        // written enabled.
        if (const int rc = limits.Write(object::T15, LimitsOf(key, key.ENABLE)); rc != 0)
            return {rc, kKeyLimits};
        if (const int rc = areas.WriteKeyArea(key); rc != 0) return {rc, kKeyArea};
    }
    if (const int rc = protocol_.BackUp(); rc != 0) return {rc, kBackUp};
    return {};
}

}  // namespace zx
