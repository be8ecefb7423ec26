/*
 * Applies a panel type's touch and key areas to the running station. Check validates them against
 * the connected controller's matrix. Apply first shapes the grid over the full stream matrix, then
 * writes both areas through AreaConfigurationWriter, then resizes the grid to the areas' used
 * extents. Each grid step holds the grid lock only for itself, so the controller write runs
 * without it.
 */
#include "acquisition/AreaApplication.h"

#include "acquisition/ConnectionStartup.h"
#include "device/controller/AreaConfigurationWriter.h"
#include "device/controller/FrameStream.h"

namespace zx {

AreaValidation AreaApplication::Check(const AreaSetting& touch, const AreaSetting& key) const {
    ControllerMatrix matrix;
    // Without a connected device the matrix stays default-constructed and the check runs against
    // that.
    if (const auto device = station_.Protocol().Device())
        matrix = {device->MatrixX(), device->MatrixY(), device->VersionByte()};
    return ValidateAreaSettings(touch, key, matrix);
}

std::pair<int, int> AreaApplication::GridShape(const AreaSetting& touch, const AreaSetting& key) {
    // Touch always counts as enabled here. Example: touch Y 2+10 ends at 12, enabled key Y 14+4
    // ends at 18, so 18 rows.
    return {ConnectionStartup::UsedExtent(true, touch.YORIGN, touch.YSIZE, key.ENABLE, key.YORIGN, key.YSIZE),
            ConnectionStartup::UsedExtent(true, touch.XORIGN, touch.XSIZE, key.ENABLE, key.XORIGN, key.XSIZE)};
}

std::string AreaApplication::Apply(const AreaSetting& touch, const AreaSetting& key) {
    ShapeGrid(touch, key);
    const AreaWriteResult written = AreaConfigurationWriter(station_.Protocol()).WriteAreas(touch, key);
    // This runs even when the write failed, so the grid follows the new areas either way.
    FinishGrid(touch, key);
    if (written.code == 0) return {};
    return std::string("写入控制器失败：") + written.step + "（代码 " + std::to_string(written.code) + "）";
}

// The grid after the new areas, before the controller holds them.
void AreaApplication::ShapeGrid(const AreaSetting& touch, const AreaSetting& key) {
    grid::CColorGrid& grid = station_.Grid();
    const auto guard = grid.Lock();
    grid.SetSize(kStreamYLines, kStreamXLines);
    grid.SetAllValues(0);
    grid.ClearGroups();
    // A touch area covering the whole stream matrix gets no group 0.
    const bool wholeMatrix = touch.XORIGN == 0 && touch.YORIGN == 0 && touch.XSIZE == kStreamXLines &&
                             touch.YSIZE == kStreamYLines;
    if (!wholeMatrix) {
        grid.AddGroup(touch.XORIGN, touch.YORIGN, touch.XSIZE, touch.YSIZE, 0);
        grid.ApplyGroup(0, true);
        grid.SetGroupThresholds(touch.THRESUPPER, touch.THRESLOWER, 0);
    }
    if (key.ENABLE == 1) {
        grid.AddGroup(key.XORIGN, key.YORIGN, key.XSIZE, key.YSIZE, 1);
        grid.ApplyGroup(1, true);
        // The key group takes the touch area's thresholds.
        grid.SetGroupThresholds(touch.THRESUPPER, touch.THRESLOWER, 1);
        // Bounds are inclusive: YORIGN 14 with YSIZE 4 marks rows 14 to 17.
        grid.ApplyStatus(key.YORIGN, key.XORIGN, key.YORIGN + key.YSIZE - 1, key.XORIGN + key.XSIZE - 1,
                         grid::NS_KEY, grid::NS_MASK, grid::OP_ASSIGN);
    }
}

// The grid sized to the new areas (the areas the station had before may be smaller).
void AreaApplication::FinishGrid(const AreaSetting& touch, const AreaSetting& key) {
    grid::CColorGrid& grid = station_.Grid();
    const auto guard = grid.Lock();
    grid.ApplyStatusAll(grid::NS_TOUCH, grid::OP_ASSIGN);
    grid.SetPanelThresholds(touch.THRESLOWER, touch.THRESUPPER);
    const auto [rows, columns] = GridShape(touch, key);
    grid.SetSize(rows, columns);
    grid.SetAllValues(0);
    grid.SetDisplayStyle(station_.Parameters().configuration.UICOLORMODE());
}

}  // namespace zx
