#pragma once
// The station a panel-type sequence runs on: the simulated station with its device presence
// (real unplug, replug, link errors and countdowns through the simulator's hot-plug source),
// acquisition running between the steps, and the main window's own command flows for the
// areas, marks, sample limits, node limits and screen limits, their dialogs answered in their
// event loops. The operator's steps run on this (the Qt) thread, as in the window.
//
// Check() compares the station with a model after every step: the set-up the grid judges with,
// the station's record as a saved file reads back, the controller's touch area, and the verdicts
// of a good frame and of one with a low node.

#include <rapidcheck.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <optional>

#include "PanelTypeModel.h"
#include "PresenceStation.h"
#include "acquisition/ParameterFileLoad.h"
#include "acquisition/ParameterFileSave.h"
#include "acquisition/ScreenLimitsOnGrid.h"
#include "app/OperatorMessages.h"
#include "app/areas/AreaCommands.h"
#include "app/marks/NodeMarks.h"
#include "app/nodelimits/NodeLimitsCommand.h"
#include "app/samples/SampleLimitsCommand.h"
#include "app/screenlimits/ScreenLimitsEdit.h"
#include "device/controller/ObjectType.h"
#include "grid/MouseState.h"
#include "params/ParameterFile.h"
#include "sim/VirtualController.h"

namespace zx::test {

namespace fs = std::filesystem;

class NotedMessages : public OperatorMessages {
  public:
    void show(const OperatorMessage& message) override { shown.push_back(message.text.toStdString()); }
    std::vector<std::string> shown;
};

inline void NoWait(std::chrono::milliseconds) {}

// How long a step may wait for the station (far more than it needs: a failing sequence shrinks
// through many runs that wait this long).
constexpr std::chrono::milliseconds kPatience{5000};

class PanelTypeStation {
  public:
    PanelTypeStation()
        : areas(s.station, messages, [this](const GroupSetting::Values&) { return areaAnswer; }, [] {}, &NoWait),
          marks(s.station, messages, &NoWait),
          samples(window, s.station, messages, [] {}),
          nodeLimits(window, s.station, messages) {
        RC_ASSERT(s.StartUp() == 0);
        RC_ASSERT(s.FramesFlow(3, kPatience));
    }

    fs::path Folder() const { return s.folder.path().toStdString(); }
    Station& St() { return s.station; }
    grid::CColorGrid& Grid() { return s.station.Grid(); }
    sim::VirtualController& Controller() { return s.devices.Controller(); }

    // A file command: acquisition rests while the file is read and applied.
    ParameterFileOutcome::Result Load(const fs::path& file) {
        St().SuspendAcquisition();
        const ParameterFileOutcome::Result result = ParameterFileLoad(St(), &NoWait).Run(file).result;
        RC_ASSERT(St().RestartAcquisition().empty());
        return result;
    }
    ParameterFileOutcome::Result Load(const ParameterSet& set) {
        const fs::path file = Folder() / "panel.xml";
        std::ofstream(file, std::ios::binary) << ParameterFileText(set);
        return Load(file);
    }

    // The centre of node [y][x] on a laid-out grid.
    std::pair<int, int> Point(int x, int y) {
        const grid::GridRect c = Grid().GetNode(y, x).cell;
        return {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    }
    void LayOut() { Grid().LayOut({0, 0, 1280, 1560}); }

    // Drags from one node to another (or off the nodes) after "触摸屏区域设置", as the window
    // passes the grid's message on.
    void DragTouchArea(int x1, int y1, int x2, int y2, bool releaseOffNodes) {
        LayOut();
        areas.EditTouchArea();
        const auto [px1, py1] = Point(x1, y1);
        const auto [px2, py2] = Point(x2, y2);
        Grid().OnLeftDown(grid::MK_LBUTTON, px1, py1);
        Grid().OnMouseMove(grid::MK_LBUTTON, px2, py2);
        const grid::GridMessage m = releaseOffNodes ? Grid().OnLeftUp(0, -20, -20) : Grid().OnLeftUp(0, px2, py2);
        if (m.message == grid::WM_GRID_SELECT) areas.OnSelectionEnded(m.wParam, m.lParam);
    }

    // Ctrl+double-click on node [y][x].
    void ToggleMark(int x, int y) {
        LayOut();
        const auto [px, py] = Point(x, y);
        const grid::GridMessage m = Grid().OnLeftDoubleClick(grid::MK_LBUTTON | grid::MK_CONTROL, px, py);
        RC_ASSERT(m.message == grid::WM_GRID_MARK);
        marks.OnMark(grid::MarkGroup(m.wParam), grid::MarkOldStatus(m.wParam), grid::NodeY(m.lParam),
                     grid::NodeX(m.lParam));
    }

    // The touch area the controller holds: enable bit, origin, size, gain and limits.
    std::vector<int> ControllerTouchArea() {
        sim::ControllerRegisterMap& r = Controller().registers();
        std::vector<std::uint8_t> area(7), limits(4);
        r.read(r.address(object::T9), area);
        r.read(r.signalLimitAddress(object::T9), limits);
        return {area[0] & 1, area[1], area[2], area[3], area[4], area[6], limits[0] | limits[1] << 8,
                limits[2] | limits[3] << 8};
    }

    // The verdict of `frame` once the station has judged a few frames of it.
    std::string VerdictOf(const Frame& frame) {
        St().SuspendAcquisition();
        // The scenario's own panel gives way to the pattern.
        Controller().panel().setSource({});
        Controller().panel().setPattern(
            [frame](int x, int y) { return static_cast<std::uint16_t>(frame.At(x, y)); });
        RC_ASSERT(St().RestartAcquisition().empty());
        RC_ASSERT(s.FramesFlow(2, kPatience));
        return Grid().GetVerdict();
    }

    void CheckVerdict(const Model& model, const Frame& frame) {
        const Expected expected = Verdict(model, frame);
        const std::string verdict = VerdictOf(frame);
        RC_LOG() << "verdict " << verdict << " of a frame with ripple " << frame.ripple << " and X "
                 << frame.defectX << " Y " << frame.defectY << " at " << frame.defectValue << "\n";
        if (verdict != "PASS") LogFailedNodes();
        if (expected.mustFail) RC_ASSERT(verdict != "PASS");
        if (expected.mustPass) RC_ASSERT(verdict == "PASS");
    }

    void Check(const Model& model);

    // Which nodes failed, and why: what a shrunk failing sequence needs to be understood.
    void LogFailedNodes() {
        for (int y = 0; y < Grid().YCount(); ++y)
            for (int x = 0; x < Grid().XCount(); ++x) {
                const grid::GridNode n = Grid().GetNode(y, x);
                if (n.failCauses != 0)
                    RC_LOG() << "  X " << x << " Y " << y << " read " << n.value << ", status 0x" << std::hex
                             << n.status << ", causes 0x" << int(n.failCauses) << std::dec << "\n";
            }
    }

    PresenceStation s;
    NotedMessages messages;
    QWidget window;
    std::optional<GroupSetting::Values> areaAnswer;
    AreaCommands areas;
    NodeMarks marks;
    SampleLimitsCommand samples;
    NodeLimitsCommand nodeLimits;
};

inline void PanelTypeStation::Check(const Model& model) {
    const PanelType& p = model.panel;
    const auto [rows, columns] = p.Shape();
    St().SuspendAcquisition();
    grid::CColorGrid& grid = Grid();

    // What the grid judges with.
    RC_ASSERT(grid.YCount() == rows);
    RC_ASSERT(grid.XCount() == columns);
    RC_ASSERT(grid.GetTestMode() == model.TestMode());
    RC_ASSERT(grid.GetAdjacentPercentMatrix() == Uniform(rows, columns, p.adjacentPercent));
    const auto [sampleLower, sampleUpper] = SampleArrays(p);
    RC_ASSERT(grid.GetSampleLower() == sampleLower);
    RC_ASSERT(grid.GetSampleUpper() == sampleUpper);
    RC_ASSERT(FromGridScreenLimits(grid.GetScreenLimits()) == p.screen);
    const bool wholeMatrix = p.xOrigin == 0 && p.yOrigin == 0 && p.xSize == 32 && p.ySize == 52;
    if (wholeMatrix) {
        RC_ASSERT(grid.GroupCount() == 0);
    } else {
        const std::optional<grid::GridGroup> group = grid.GetGroup(0);
        RC_ASSERT(group.has_value());
        RC_ASSERT(group->enabled);
        RC_ASSERT(std::make_tuple(group->xFirst, group->yFirst, group->xLast, group->yLast) ==
                  std::make_tuple(p.xOrigin, p.yOrigin, p.xOrigin + p.xSize - 1, p.yOrigin + p.ySize - 1));
    }
    for (int y = p.yOrigin; y < p.yOrigin + p.ySize; ++y)
        for (int x = p.xOrigin; x < p.xOrigin + p.xSize; ++x)
            RC_ASSERT(((grid.GetStatus(y, x) & 0x7) == grid::NS_MASK) == (p.masked.count({x, y}) != 0));

    // The station's record, as a saved file holds it.
    const fs::path file = Folder() / "check.xml";
    RC_ASSERT(ParameterFileSave(St()).Run(file).result == ParameterFileOutcome::Result::Done);
    const ParameterFileRead read = ReadParameterFile(file);
    RC_ASSERT(read.status == ParameterFileRead::Status::Ok);
    const ParameterSet& saved = read.contents.set;
    const ParameterSet expected = FileOf(p);
    RC_ASSERT(saved.panel == expected.panel);
    RC_ASSERT(saved.key.ENABLE == 0);
    RC_ASSERT(saved.testMode == model.TestMode());
    RC_ASSERT(saved.screenLimits == p.screen);
    RC_ASSERT(saved.adjacentPercent == expected.adjacentPercent);
    RC_ASSERT(saved.sampleLimits.lower == expected.sampleLimits.lower);
    RC_ASSERT(saved.sampleLimits.upper == expected.sampleLimits.upper);
    std::set<std::pair<int, int>> savedMarks;
    for (const MarkSetting& mark : saved.marks) {
        if (!mark.ENABLE()) continue;
        RC_ASSERT(mark.TYPE() == kMarkTypeMask);
        savedMarks.insert({mark.X(), mark.Y()});
    }
    RC_ASSERT(savedMarks == p.masked);

    // The controller.
    const AreaSetting touch = p.Touch();
    RC_ASSERT(ControllerTouchArea() == (std::vector<int>{1, touch.XORIGN, touch.YORIGN, touch.XSIZE, touch.YSIZE,
                                                          touch.GAIN, touch.THRESUPPER, touch.THRESLOWER}));
    RC_ASSERT(St().RestartAcquisition().empty());

    // Judged: the good panel, and the panel with its touch area's middle node low.
    Frame good{GoodRipple(p)};
    CheckVerdict(model, good);
    Frame low = good;
    low.defectX = p.xOrigin + p.xSize / 2;
    low.defectY = p.yOrigin + p.ySize / 2;
    low.defectValue = 1000;
    CheckVerdict(model, low);
}

}  // namespace zx::test
