// Random sequences of what happens to a station in a day's work — parameter files loaded,
// refused, saved and loaded back, the legacy import, touch areas drawn and redrawn, cancelled,
// refused or released off the nodes, the sample, node and screen limits dialogs closed with OK
// or Cancel, marks set and cleared, difference mode and the sample test switched, the
// controller unplugged and put back, link errors and countdowns that run out — against a small
// model of the panel type (PanelTypeModel.h). After every step the set-up the grid judges with,
// the saved file and the controller's touch area are the model's, and a good frame and one with
// a low node get the verdicts the model's rules give. A failing sequence shrinks to a short one
// and is printed step by step.
//
// The default run tries a few sequences (under a minute); scripts/property.sh runs many more.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "PanelTypeStation.h"
#include "app/DialogSupport.h"
#include "app/MainWindowSupport.h"
#include "app/nodelimits/CCellParaSettingDlg.h"
#include "app/samples/CAdvancedDlg.h"
#include "app/screenlimits/CMaxMinDlg.h"
#include "params/LegacySetFixture.h"

namespace zx::test {
namespace {

using testing_support::Control;
using testing_support::FileDialogAnswer;
using testing_support::WithDialog;

// Few sequences unless the caller asks for more (RC_PARAMS, as scripts/property.sh sets it).
[[maybe_unused]] const int kDefaultBudget = setenv("RC_PARAMS", "max_success=10 max_size=15", 0);

using Command = rc::state::Command<Model, PanelTypeStation>;

// Every command checks the whole station against the model after its step.
template <class Derived>
struct Step : Command {
    void run(const Model& model, PanelTypeStation& sut) const override {
        static_cast<const Derived&>(*this).Do(model, sut);
        Model next = model;
        this->apply(next);
        sut.Check(next);
    }
};

// ---- parameter files --------------------------------------------------------------------------

struct LoadFile : Step<LoadFile> {
    PanelType panel = *GenPanelType();
    void apply(Model& model) const override { model.panel = panel; }
    void Do(const Model&, PanelTypeStation& sut) const {
        RC_ASSERT(sut.Load(FileOf(panel)) == ParameterFileOutcome::Result::Done);
    }
    void show(std::ostream& os) const override { os << "load a file: " << panel; }
};

struct LoadMisfitFile : Step<LoadMisfitFile> {
    PanelType panel = *GenPanelType();
    void Do(const Model&, PanelTypeStation& sut) const {
        RC_ASSERT(sut.Load(FileOf(panel, true)) == ParameterFileOutcome::Result::Refused);
    }
    void show(std::ostream& os) const override {
        os << "load a file whose sample limits do not fit its areas: " << panel;
    }
};

struct LoadAreaPastTheMatrix : Step<LoadAreaPastTheMatrix> {
    PanelType panel = *GenPanelType();
    void Do(const Model&, PanelTypeStation& sut) const {
        ParameterSet set = FileOf(panel);
        set.panel.XSIZE = 33 - panel.xOrigin;
        RC_ASSERT(sut.Load(set) == ParameterFileOutcome::Result::Refused);
    }
    void show(std::ostream& os) const override { os << "load a file whose touch area passes X line 31: " << panel; }
};

struct SaveAndLoadBack : Step<SaveAndLoadBack> {
    void Do(const Model&, PanelTypeStation& sut) const {
        const fs::path file = sut.Folder() / "saved.xml";
        RC_ASSERT(ParameterFileSave(sut.St()).Run(file).result == ParameterFileOutcome::Result::Done);
        RC_ASSERT(sut.Load(file) == ParameterFileOutcome::Result::Done);
    }
    void show(std::ostream& os) const override { os << "save the panel type and load the saved file"; }
};

// The old program's parameter set, through the sample limits dialog's menu, then OK: its areas
// and marks, and its limits for every node with the sample test on.
struct LegacyImport : Step<LegacyImport> {
    PanelType imported = *rc::gen::exec([] {
        PanelType p = *GenPanelType();
        p.upper = *rc::gen::inRange(31000, 32000);  // below the old sets' cap
        p.nodeLimits.clear();
        return p;
    });
    void apply(Model& model) const override {
        PanelType& p = model.panel;
        p.xOrigin = imported.xOrigin;
        p.yOrigin = imported.yOrigin;
        p.xSize = imported.xSize;
        p.ySize = imported.ySize;
        p.lower = imported.lower;
        p.upper = imported.upper;
        p.gain = imported.gain;
        p.masked = imported.masked;
        p.sampleLower = imported.sampleLower;
        p.sampleUpper = imported.sampleUpper;
        p.nodeLimits.clear();
        p.testMode |= grid::TM_SAMPLE;
    }
    void Do(const Model&, PanelTypeStation& sut) const {
        LegacySetFiles files;
        const auto [rows, columns] = imported.Shape();
        files.yCount = rows;
        files.xCount = columns;
        files.samples.clear();
        files.sampleTexts.clear();
        files.rowChecks = {0};
        const auto uniform = [&](int value) {
            return ArchiveText(FrameElements(rows, columns, [value](int, int) { return value; }));
        };
        files.replaced = {{"RawDataFrame.xml", uniform(kBaseline)},
                          {"RawDataAvg.xml", uniform(kBaseline)},
                          {"RawDataUpper.xml", uniform(imported.sampleUpper)},
                          {"RawDataLower.xml", uniform(imported.sampleLower)}};
        const AreaSetting t = imported.Touch();
        files.ini = "[PANEL]\r\nXORIGN=" + std::to_string(t.XORIGN) + "\r\nYORIGN=" + std::to_string(t.YORIGN) +
                    "\r\nXSIZE=" + std::to_string(t.XSIZE) + "\r\nYSIZE=" + std::to_string(t.YSIZE) +
                    "\r\nGAIN=" + std::to_string(t.GAIN) + "\r\nTHRESUPPER=" + std::to_string(t.THRESUPPER) +
                    "\r\nTHRESLOWER=" + std::to_string(t.THRESLOWER) +
                    "\r\n[CONFIG]\r\nUICOLORMODE=0\r\nTESTMODE=1\r\n"
                    "[EXTERNPARA]\r\nPERCENTMODE=1\r\nPERCENTVAL=10\r\nOFFSETMODE=0\r\nOFFSETUPPER=1000\r\n"
                    "OFFSETLOWR=1000\r\n";
        int mark = 0;
        for (const auto& [x, y] : imported.masked)
            files.ini += "[MARK" + std::to_string(mark++) + "]\r\nTYPE=2\r\nENABLE=1\r\nX=" + std::to_string(x) +
                         "\r\nY=" + std::to_string(y) + "\r\n";
        const fs::path ini = files.Write(sut.Folder(), "legacy");
        sut.messages.shown.clear();
        RC_ASSERT(WithDialog<CAdvancedDlg>([&] { sut.samples.Open(); },
                                           [&](CAdvancedDlg& dialog) {
                                               {
                                                   FileDialogAnswer answer(QString::fromStdString(ini.string()));
                                                   dialog.findChild<QAction*>(QStringLiteral("32800"))->trigger();
                                               }
                                               Control<QPushButton>(dialog, 1)->click();
                                           }));
        RC_ASSERT(!sut.messages.shown.empty());
        RC_ASSERT(sut.messages.shown.back() == SampleLimitsSession::kImported);
    }
    void show(std::ostream& os) const override { os << "import an old parameter set and OK: " << imported; }
};

// ---- the touch area drawn on the grid -----------------------------------------------------------

enum class DrawEnd { Cancelled, RefusedByTheCheck, RefusedByTheController, ReleasedOffTheNodes, Accepted };

struct DrawTouchArea : Step<DrawTouchArea> {
    DrawEnd end = *rc::gen::element(DrawEnd::Cancelled, DrawEnd::RefusedByTheCheck, DrawEnd::RefusedByTheController,
                                    DrawEnd::ReleasedOffTheNodes, DrawEnd::Accepted);
    // Corners as fractions of the grid, so that a shrunk case still fits whatever grid it meets.
    int from = *rc::gen::inRange(0, 1000), to = *rc::gen::inRange(0, 1000);
    int fromY = *rc::gen::inRange(0, 1000), toY = *rc::gen::inRange(0, 1000);
    bool backwards = *rc::gen::arbitrary<bool>();
    int lower = *rc::gen::inRange(20000, 29000), upper = *rc::gen::inRange(31000, 40000);
    int gain = *rc::gen::inRange(0, 256);
    std::uint8_t refusedObject = *rc::gen::element(object::T9, object::T15);

    // The drawn rectangle on a grid of that shape: x1, y1, x2, y2 (at least 3 × 3, or 2 lines
    // wide when the area check is to refuse it).
    std::array<int, 4> Rectangle(std::pair<int, int> shape) const {
        const auto [rows, columns] = shape;
        const int width = end == DrawEnd::RefusedByTheCheck ? 2 : 3;
        const int x1 = from * (columns - width + 1) / 1000;
        const int x2 = end == DrawEnd::RefusedByTheCheck ? x1 + 1 : x1 + 2 + to * (columns - x1 - 2) / 1000;
        const int y1 = fromY * (rows - 2) / 1000;
        const int y2 = y1 + 2 + toY * (rows - y1 - 2) / 1000;
        return {x1, y1, x2, y2};
    }
    void apply(Model& model) const override {
        if (end != DrawEnd::Accepted) return;
        PanelType& p = model.panel;
        const auto [oldRows, oldColumns] = p.Shape();
        const auto [x1, y1, x2, y2] = Rectangle(p.Shape());
        p.xOrigin = x1;
        p.yOrigin = y1;
        p.xSize = x2 - x1 + 1;
        p.ySize = y2 - y1 + 1;
        p.lower = lower;
        p.upper = upper;
        p.gain = gain;
        // Every node keeps its limits; a node the grid gains takes those of the nearest node
        // it had.
        const auto [rows, columns] = p.Shape();
        std::map<std::pair<int, int>, std::pair<int, int>> fitted;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const auto typed = p.nodeLimits.find({std::min(x, oldColumns - 1), std::min(y, oldRows - 1)});
                if (typed != p.nodeLimits.end()) fitted[{x, y}] = typed->second;
            }
        p.nodeLimits = fitted;
    }
    void Do(const Model& model, PanelTypeStation& sut) const {
        const auto [x1, y1, x2, y2] = Rectangle(model.panel.Shape());
        sut.areaAnswer.reset();
        if (end != DrawEnd::Cancelled) sut.areaAnswer = GroupSetting::Values{0, {}, upper, lower, gain};
        if (end == DrawEnd::RefusedByTheController) sut.Controller().setWritesRefused(refusedObject, true);
        sut.messages.shown.clear();
        if (backwards)
            sut.DragTouchArea(x2, y2, x1, y1, end == DrawEnd::ReleasedOffTheNodes);
        else
            sut.DragTouchArea(x1, y1, x2, y2, end == DrawEnd::ReleasedOffTheNodes);
        sut.Controller().setWritesRefused(refusedObject, false);
        const bool told = !sut.messages.shown.empty();
        RC_ASSERT(told == (end == DrawEnd::RefusedByTheCheck || end == DrawEnd::RefusedByTheController));
    }
    void show(std::ostream& os) const override {
        static const char* const ends[] = {"cancelled", "refused by the area check", "refused by the controller",
                                           "released off the nodes", "accepted"};
        os << "draw the touch area (corners at " << from << "‰, " << fromY << "‰ and " << to << "‰, " << toY
           << "‰ of the grid" << (backwards ? ", from the far corner" : "") << "), "
           << ends[static_cast<int>(end)];
        if (end == DrawEnd::RefusedByTheController) os << " (object T" << int(refusedObject) << ")";
        if (end != DrawEnd::Cancelled) os << ", limits " << lower << "…" << upper << ", gain " << gain;
    }
};

// ---- dialogs -------------------------------------------------------------------------------------

enum class Close { Ok, Cancel, Escape };

const char* Name(Close close) {
    return close == Close::Ok ? "OK" : close == Close::Cancel ? "Cancel" : "Escape";
}

void CloseWith(QDialog& dialog, Close close) {
    if (close == Close::Escape)
        dialog.reject();
    else
        Control<QPushButton>(dialog, close == Close::Ok ? 1 : 2)->click();
}

// OK keeps the dialog's copy and switches the sample test on; before Cancel or Escape a sample
// is taken and limits derived from it, which the grid shows at once.
struct SampleLimitsDialog : Step<SampleLimitsDialog> {
    Close close = *rc::gen::element(Close::Ok, Close::Cancel, Close::Escape);
    void apply(Model& model) const override {
        if (close == Close::Ok) model.panel.testMode |= grid::TM_SAMPLE;
    }
    void Do(const Model&, PanelTypeStation& sut) const {
        RC_ASSERT(WithDialog<CAdvancedDlg>([&] { sut.samples.Open(); },
                                           [&](CAdvancedDlg& dialog) {
                                               if (close != Close::Ok) {
                                                   Control<QPushButton>(dialog, 1049)->click();
                                                   Control<QPushButton>(dialog, 1050)->click();
                                               }
                                               CloseWith(dialog, close);
                                           }));
    }
    void show(std::ostream& os) const override { os << "sample limits dialog, " << Name(close); }
};

struct SwitchSampleTest : Step<SwitchSampleTest> {
    void apply(Model& model) const override { model.panel.testMode ^= grid::TM_SAMPLE; }
    void Do(const Model&, PanelTypeStation& sut) const { sut.samples.ToggleSampleTest(); }
    void show(std::ostream& os) const override { os << "switch the sample test (32802)"; }
};

// The screen maximum typed anew; OK stores it and switches the screen limits on.
struct ScreenLimitsDialog : Step<ScreenLimitsDialog> {
    Close close = *rc::gen::element(Close::Ok, Close::Cancel, Close::Escape);
    int maximum = *rc::gen::inRange(25000, 40000);
    void apply(Model& model) const override {
        if (close != Close::Ok) return;
        model.panel.screen.RawdataMax = maximum;
        model.panel.screen.ScreenThresholdEnable = 1;
    }
    void Do(const Model&, PanelTypeStation& sut) const {
        sut.St().SuspendAcquisition();
        RC_ASSERT(WithDialog<CMaxMinDlg>([&] { ScreenLimitsEdit(&sut.window, sut.St(), sut.messages).Run(); },
                                         [&](CMaxMinDlg& dialog) {
                                             Control<QLineEdit>(dialog, 1099)->setText(QString::number(maximum));
                                             CloseWith(dialog, close);
                                         }));
        RC_ASSERT(sut.St().RestartAcquisition().empty());
    }
    void show(std::ostream& os) const override {
        os << "screen limits dialog, maximum " << maximum << ", " << Name(close);
    }
};

// A double-click on a node while the sample test is on (and the adjacent test off) opens its
// limits; OK stores what was typed (even a band that always fails), Escape nothing.
struct NodeLimitsDialog : Step<NodeLimitsDialog> {
    int x = *rc::gen::inRange(0, 32), y = *rc::gen::inRange(0, 52);
    bool ok = *rc::gen::arbitrary<bool>();
    int lower = *rc::gen::inRange(0, 40000), upper = *rc::gen::inRange(20000, 60000);

    bool Opens(const Model& model) const {
        const auto [rows, columns] = model.panel.Shape();
        const std::uint32_t mode = model.TestMode();
        return (mode & grid::TM_SAMPLE) && !(mode & grid::TM_ADJACENT) && x % columns == x && y % rows == y;
    }
    void apply(Model& model) const override {
        if (ok && Opens(model)) model.panel.nodeLimits[{x, y}] = {lower, upper};
    }
    void Do(const Model& model, PanelTypeStation& sut) const {
        bool opened = false;
        WithDialog<CCellParaSettingDlg>(
            [&] { opened = sut.nodeLimits.Open(y, x); },
            [&](CCellParaSettingDlg& dialog) {
                Control<QLineEdit>(dialog, 1112)->setText(QString::number(upper));
                Control<QLineEdit>(dialog, 1111)->setText(QString::number(lower));
                CloseWith(dialog, ok ? Close::Ok : Close::Escape);
            });
        RC_ASSERT(opened == Opens(model));
    }
    void show(std::ostream& os) const override {
        os << "node limits of X " << x << " Y " << y << ": " << lower << "…" << upper << ", "
           << (ok ? "OK" : "Escape");
    }
};

// ---- marks and modes -------------------------------------------------------------------------------

// Ctrl+double-click on a node of the touch area: a mark set, or dropped when it had one.
struct ToggleMark : Step<ToggleMark> {
    int x = *rc::gen::inRange(0, 1000), y = *rc::gen::inRange(0, 1000);
    std::pair<int, int> Node(const PanelType& p) const {
        return {p.xOrigin + x * p.xSize / 1000, p.yOrigin + y * p.ySize / 1000};
    }
    void apply(Model& model) const override {
        std::set<std::pair<int, int>>& masked = model.panel.masked;
        const auto node = Node(model.panel);
        if (masked.erase(node) == 0 && masked.size() < kMarkCount) masked.insert(node);
    }
    void Do(const Model& model, PanelTypeStation& sut) const {
        const auto [nodeX, nodeY] = Node(model.panel);
        sut.St().SuspendAcquisition();  // a frame judged meanwhile would not change the node's kind
        sut.ToggleMark(nodeX, nodeY);
        RC_ASSERT(sut.St().RestartAcquisition().empty());
    }
    void show(std::ostream& os) const override {
        os << "Ctrl+double-click the node at " << x << "‰, " << y << "‰ of the touch area";
    }
};

struct SwitchDifference : Step<SwitchDifference> {
    void apply(Model& model) const override { model.difference = !model.difference; }
    void Do(const Model& model, PanelTypeStation& sut) const { sut.St().SetDifferenceMode(!model.difference); }
    void show(std::ostream& os) const override { os << "switch difference mode"; }
};

// A frame with one node read at any value, anywhere on the grid.
struct JudgeFrame : Step<JudgeFrame> {
    int x = *rc::gen::inRange(0, 32), y = *rc::gen::inRange(0, 52);
    int value = *rc::gen::inRange(1, 60000);
    void Do(const Model& model, PanelTypeStation& sut) const {
        Frame frame{GoodRipple(model.panel), x, y, value};
        sut.CheckVerdict(model, frame);
    }
    void show(std::ostream& os) const override { os << "judge a frame with X " << x << " Y " << y << " at " << value; }
};

// ---- the controller's connection ----------------------------------------------------------------

enum class Loss { ReplugDuringTheCountdown, CountdownRunsOut, LinkError };

struct LoseTheController : Step<LoseTheController> {
    Loss loss = *rc::gen::element(Loss::ReplugDuringTheCountdown, Loss::CountdownRunsOut, Loss::LinkError);
    void Do(const Model&, PanelTypeStation& sut) const {
        PresenceStation& s = sut.s;
        s.journal.Clear();
        switch (loss) {
            case Loss::ReplugDuringTheCountdown:
                s.PlugController(false);
                RC_ASSERT(s.journal.WaitFor("event:disconnected", 1, kPatience));
                s.PlugController(true);
                break;
            case Loss::CountdownRunsOut:
                s.PlugController(false);
                RC_ASSERT(s.journal.WaitFor("event:reinsert", 1, kPatience));
                RC_ASSERT(s.CountdownEnds(kPatience));
                s.PlugBridge(true);  // the countdown that found no controller closed its link
                s.PlugController(true);
                break;
            case Loss::LinkError:
                s.devices.Controller().failNextInTransfer();  // the receive loop reports it
                RC_ASSERT(s.journal.WaitFor("event:reinsert", 1, kPatience));
                break;
        }
        RC_ASSERT(s.CountdownEnds(kPatience));
        RC_ASSERT(s.journal.WaitFor("ready", 1, kPatience));
        RC_ASSERT(s.FramesFlow(3, kPatience));
        RC_ASSERT(s.journal.Count("ready") == 1);
    }
    void show(std::ostream& os) const override {
        static const char* const losses[] = {"controller unplugged and put back during the countdown",
                                             "controller unplugged until the countdown runs out, then put back",
                                             "link error: the countdown, then its reopen"};
        os << losses[static_cast<int>(loss)];
    }
};

RC_GTEST_PROP(PanelTypeProperty, EverySequenceKeepsTheSetUpAndJudgesByIt, ()) {
    const PanelType first = *GenPanelType();
    PanelTypeStation sut;
    RC_ASSERT(sut.Load(FileOf(first)) == ParameterFileOutcome::Result::Done);
    Model model{first, false};
    sut.Check(model);
    rc::state::check(model, sut,
                     rc::state::gen::execOneOfWithArgs<LoadFile, LoadMisfitFile, LoadAreaPastTheMatrix, SaveAndLoadBack,
                                                       LegacyImport, DrawTouchArea, SampleLimitsDialog,
                                                       SwitchSampleTest, ScreenLimitsDialog, NodeLimitsDialog,
                                                       ToggleMark, SwitchDifference, JudgeFrame, LoseTheController>());
}

}  // namespace
}  // namespace zx::test
