#include "app/areas/AreaCommands.h"

#include <algorithm>

#include "acquisition/AreaApplication.h"
#include "acquisition/PanelSettingsOnGrid.h"
#include "acquisition/Station.h"
#include "app/OperatorMessages.h"
#include "device/controller/AreaConfigurationWriter.h"
#include "device/controller/FrameStream.h"
#include "params/AreaValidation.h"
#include "params/PanelTypeStore.h"

namespace zx {

namespace {

const char* const kTouchAreaFirst = "请您先设置触摸屏区域！";
const char* const kWriteFailed = "写入控制器失败：";

// The group's rectangle as an area: origin at the smaller corner, whichever way it was drawn.
void TakeRectangle(const grid::CColorGrid& grid, int index, AreaSetting& area) {
    int xOrigin = 0, yOrigin = 0, xSize = 0, ySize = 0;
    if (!grid.GetGroupRect(index, xOrigin, yOrigin, xSize, ySize)) return;
    const int xLast = xOrigin + xSize - 1;
    const int yLast = yOrigin + ySize - 1;
    area.XORIGN = std::min(xOrigin, xLast);
    area.YORIGN = std::min(yOrigin, yLast);
    area.XSIZE = std::max(xOrigin, xLast) - area.XORIGN + 1;
    area.YSIZE = std::max(yOrigin, yLast) - area.YORIGN + 1;
}

QString StatisticsLine(const grid::CColorGrid& grid, int group, bool withSpread) {
    const grid::AreaStats s = grid.GetAreaStatistics(group);
    if (!withSpread) return QString::asprintf("最大值=%d,最小值=%d,平均值=%d", s.max, s.min, s.avg);
    return QString::asprintf("最大值=%d,最小值=%d,平均值=%d,均方差=%.2f", s.max, s.min, s.avg,
                             static_cast<double>(s.spread));
}

ControllerMatrix MatrixOf(Station& station) {
    const auto device = station.Protocol().Device();
    if (!device) return {};
    return {device->MatrixX(), device->MatrixY(), device->VersionByte()};
}

}  // namespace

AreaSetting AreaCommands::DefaultTouchArea() {
    return {0, 0, kStreamXLines, kStreamYLines, kDefaultGain, 1, kDefaultUpper, kDefaultLower};
}

AreaSetting AreaCommands::DefaultKeyArea() {
    return {0, 0, 0, 0, kDefaultGain, 0, kDefaultUpper, kDefaultLower};
}

AreaCommands::AreaCommands(Station& station, OperatorMessages& messages, DialogRunner runDialog,
                           std::function<void()> repaint, SettingsPause::Sleeper sleep)
    : station_(station),
      messages_(messages),
      runDialog_(std::move(runDialog)),
      repaint_(std::move(repaint)),
      pause_(station, messages, std::move(sleep)) {}

void AreaCommands::ShowMessage(const QString& text) {
    messages_.show({OperatorMessage::Icon::Warning, std::nullopt, text, false});
}

void AreaCommands::EditTouchArea() {
    grid::CColorGrid& grid = station_.Grid();
    pause_.Begin();
    station_.Startup().DeriveGridOnWholeMatrix();
    if (grid.GroupCount() > 0)
        grid.BeginGroupEdit(0);
    else
        grid.BeginNewGroup(true);
    drawnGroup_ = 0;
    repaint_();
}

void AreaCommands::EditKeyArea() {
    grid::CColorGrid& grid = station_.Grid();
    pause_.Begin();
    const int groups = grid.GroupCount();
    if (groups == 0) {
        ShowMessage(QString::fromUtf8(kTouchAreaFirst));
        pause_.End();
        return;
    }
    station_.Startup().DeriveGridOnWholeMatrix();
    if (groups == 1)
        grid.BeginNewGroup(true);
    else
        grid.BeginGroupEdit(1);
    drawnGroup_ = 1;
    repaint_();
}

// A drag that completed nothing puts the areas back as the station holds them, as a cancelled
// dialog does. A release that arrives while the area dialog runs (the end of the double-click
// that opened it, handled in the dialog's own event loop) is not the end of a drag: the pause
// holds until the dialog has closed and its writes are done.
void AreaCommands::OnSelectionEnded(int wParam, int lParam) {
    if (editing_) return;
    const Editing editing(editing_);
    const int drawn = drawnGroup_;
    drawnGroup_ = -1;
    if (wParam > 0 && (lParam == 1 || lParam == 2)) {
        pause_.Begin();
        EditGroup(lParam - 1, false);
    } else if (drawn >= 0) {
        PutBack();
    }
    repaint_();
    pause_.End();
}

void AreaCommands::PutBack() {
    station_.Grid().BeginNewGroup(false);
    station_.Startup().DeriveGrid();
}

void AreaCommands::OnThresholdNode(int group) {
    grid::CColorGrid& grid = station_.Grid();
    if (editing_ || (grid.GroupCount() > 0 && group < 0)) return;
    const Editing editing(editing_);
    pause_.Begin();
    if (group < 0)
        EditDefaultTouchThresholds();
    else
        EditGroup(group, true);
    repaint_();
    pause_.End();
}

void AreaCommands::EditGroup(int index, bool withSpread) {
    grid::CColorGrid& grid = station_.Grid();
    AreaPair areas = station_.Areas().Get();
    AreaSetting& area = index == 0 ? areas.touch : areas.key;
    GroupSetting::Values offered{index, StatisticsLine(grid, index, withSpread), area.THRESUPPER,
                                 area.THRESLOWER, area.GAIN};
    if (index == 1 && (area.THRESUPPER == 0 || area.THRESLOWER == 0 || area.THRESUPPER < area.THRESLOWER)) {
        offered.upper = kDefaultUpper;
        offered.lower = kDefaultLower;
    }
    const std::optional<GroupSetting::Values> accepted = runDialog_(offered);
    if (!accepted) {
        PutBack();
        return;
    }
    TakeRectangle(grid, index, area);
    area.GAIN = static_cast<std::uint8_t>(accepted->gain);
    area.ENABLE = 1;
    area.THRESUPPER = static_cast<std::uint16_t>(accepted->upper);
    area.THRESLOWER = static_cast<std::uint16_t>(accepted->lower);
    const AreaValidation check = ValidateAreaSettings(areas.touch, areas.key, MatrixOf(station_));
    if (check.code != AREA_OK) {
        ShowMessage(QString::fromStdString(check.message));
        PutBack();
        return;
    }
    if (!Commit(areas)) {
        PutBack();
        return;
    }
    // The grid follows the stored areas at once (their extent, the rectangle as stored rather
    // than as drawn, the key nodes masked, the marks), with every node's settings kept.
    const auto [rows, columns] = AreaApplication::GridShape(areas.touch, areas.key);
    FitPanelSettingsToShape(station_.Parameters(), rows, columns);
    station_.Startup().DeriveGrid();
    if (index == 0) {
        grid.SetPanelThresholds(area.THRESLOWER, area.THRESUPPER);
        grid.SetGroupThresholds(area.THRESUPPER, area.THRESLOWER, 0);
    } else {
        grid.SetKeyThresholds(area.THRESLOWER, area.THRESUPPER);
        grid.SetGroupThresholds(area.THRESUPPER, area.THRESLOWER, 1);
    }
}

// Without any group the panel is the whole screen: only its thresholds and gain change.
void AreaCommands::EditDefaultTouchThresholds() {
    AreaPair areas = station_.Areas().Get();
    AreaSetting& touch = areas.touch;
    const std::optional<GroupSetting::Values> accepted =
        runDialog_({GroupSetting::kDefaultTouchArea, StatisticsLine(station_.Grid(), 0, true),
                    touch.THRESUPPER, touch.THRESLOWER, touch.GAIN});
    if (!accepted) return;
    touch.GAIN = static_cast<std::uint8_t>(accepted->gain);
    touch.THRESUPPER = static_cast<std::uint16_t>(accepted->upper);
    touch.THRESLOWER = static_cast<std::uint16_t>(accepted->lower);
    const AreaValidation check = ValidateAreaSettings(areas.touch, areas.key, MatrixOf(station_));
    if (check.code != AREA_OK) {
        ShowMessage(QString::fromStdString(check.message));
        return;
    }
    if (Commit(areas)) station_.Grid().SetPanelThresholds(touch.THRESLOWER, touch.THRESUPPER);
}

bool AreaCommands::Commit(const AreaPair& areas) {
    AreaConfigurationWriter writer(station_.Protocol());
    const AreaWriteResult written = writer.WriteAreas(areas.touch, areas.key);
    if (written.code != 0) {
        // Part of the areas may have reached the controller: what it held goes back, so that
        // controller, records and grid still agree.
        const AreaPair held = station_.Areas().Get();
        writer.WriteAreas(held.touch, held.key);
        ShowMessage(QString::fromUtf8(kWriteFailed) + QString::fromUtf8(written.step) +
                    QString::fromUtf8("（代码 %1）").arg(written.code));
        return false;
    }
    station_.Areas().Set(areas);
    return true;
}

void AreaCommands::RestoreDefaults() {
    grid::CColorGrid& grid = station_.Grid();
    pause_.Begin();
    drawnGroup_ = -1;
    const AreaPair defaults{DefaultTouchArea(), DefaultKeyArea()};
    Commit(defaults);
    station_.Areas().Set(defaults);  // the station's records follow even when the write failed
    StationParameters& parameters = station_.Parameters();
    {
        const auto guard = grid.Lock();
        grid.BeginNewGroup(false);
        grid.ClearGroups();
        grid.ApplyStatusAll(grid::NS_TOUCH, grid::OP_ASSIGN);
        grid.SetPanelThresholds(kDefaultLower, kDefaultUpper);
        grid.SetSize(kStreamYLines, kStreamXLines);
        grid.SetAllValues(0);
        grid.SetAllAdjacentPercent(0);
        grid.SetTestMode(grid::TM_THRESHOLD);
        grid.SetDisplayStyle(grid::STYLE_COLOUR);
    }
    parameters.adjacentPercent.resize(boost::extents[0][0]);
    parameters.testMode = grid::TM_THRESHOLD;
    // Threshold mode alone: difference mode ends with its test-mode bit.
    station_.Step().SetDifferenceMode(false);
    for (MarkSetting& mark : parameters.marks) {
        mark.bytes[0] = 0;
        mark.bytes[1] &= 0x03;
    }
    parameters.configuration.SetUICOLORMODE(grid::STYLE_COLOUR);
    PanelTypeStore(station_.Store()).Save(parameters.configuration, parameters.marks);
    repaint_();
    pause_.End();
}

}  // namespace zx
