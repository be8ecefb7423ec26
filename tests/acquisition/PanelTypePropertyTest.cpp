// Random sequences of what happens to a station in a day's work — parameter files loaded,
// refused files, saves loaded back, the replug countdown and the start-up after it, difference
// mode switched, frames with a defect judged — against a small model of the panel type. After
// every step the set-up the grid judges with is the model's, and a node outside its thresholds
// is never PASS. A failing sequence shrinks to a short one and is printed step by step.
//
// The default run tries a few sequences (about a minute); scripts/property.sh runs many more.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "SimulatedStation.h"
#include "acquisition/AreaApplication.h"
#include "acquisition/ParameterFileLoad.h"
#include "acquisition/ParameterFileSave.h"
#include "params/ParameterFile.h"

namespace zx::test {
namespace {

namespace fs = std::filesystem;

// Few sequences unless the caller asks for more (RC_PARAMS, as scripts/property.sh sets it).
[[maybe_unused]] const int kDefaultBudget = setenv("RC_PARAMS", "max_success=40 max_size=20", 0);

constexpr int kBaseline = 30000;  // every node of the simulated panel but a defect

// The panel type as an operator sets it: a touch area anywhere on the 32 × 52 matrix with its
// thresholds, the tests switched on, one adjacent percentage and one band of sample limits.
struct PanelType {
    int xOrigin = 0, yOrigin = 0, xSize = 32, ySize = 52;
    int lower = 27000, upper = 33000;
    int testMode = grid::TM_THRESHOLD;
    int adjacentPercent = 0;
    int sampleLower = 22000, sampleUpper = 38000;
};

std::ostream& operator<<(std::ostream& os, const PanelType& p) {
    return os << "touch X " << p.xOrigin << "+" << p.xSize << " Y " << p.yOrigin << "+" << p.ySize << ", limits "
              << p.lower << "…" << p.upper << ", test mode " << p.testMode << ", adjacent " << p.adjacentPercent
              << ", samples " << p.sampleLower << "…" << p.sampleUpper;
}

rc::Gen<PanelType> GenPanelType() {
    return rc::gen::exec([] {
        PanelType p;
        p.xOrigin = *rc::gen::inRange(0, 30);
        p.xSize = *rc::gen::inRange(3, 33 - p.xOrigin);
        p.yOrigin = *rc::gen::inRange(0, 50);
        p.ySize = *rc::gen::inRange(3, 53 - p.yOrigin);
        p.lower = *rc::gen::inRange(20000, 29000);
        p.upper = *rc::gen::inRange(31000, 40000);
        // Bit 0x10 is what a station saving in difference mode writes: a file never switches
        // judging off.
        p.testMode = grid::TM_THRESHOLD * *rc::gen::inRange(0, 2) | grid::TM_ADJACENT * *rc::gen::inRange(0, 2) |
                     grid::TM_SAMPLE * *rc::gen::inRange(0, 2) | grid::TM_DIFFERENCE * *rc::gen::inRange(0, 2);
        p.adjacentPercent = *rc::gen::inRange(0, 5001);
        p.sampleLower = *rc::gen::inRange(1000, 29000);
        p.sampleUpper = *rc::gen::inRange(31000, 60000);
        return p;
    });
}

ParameterMatrix Uniform(std::size_t rows, std::size_t columns, std::int32_t value) {
    ParameterMatrix m(boost::extents[rows][columns]);
    std::fill_n(m.data(), m.num_elements(), value);
    return m;
}

// The grid's shape for the panel type, as rows (Y lines) and columns (X lines).
std::pair<std::size_t, std::size_t> Shape(const ParameterSet& set) {
    const auto [rows, columns] = AreaApplication::GridShape(set.panel, set.key);
    return {static_cast<std::size_t>(rows), static_cast<std::size_t>(columns)};
}

// The file a station saving that panel type writes; `misfit` gives sample limits one row too
// many, which the station must refuse.
ParameterSet FileOf(const PanelType& p, bool misfit = false) {
    ParameterSet set;
    set.panel = {p.xOrigin, p.yOrigin, p.xSize, p.ySize, 32, 1, static_cast<std::uint16_t>(p.upper),
                 static_cast<std::uint16_t>(p.lower)};
    set.testMode = p.testMode;
    const auto [rows, columns] = Shape(set);
    set.adjacentPercent = Uniform(rows, columns, p.adjacentPercent);
    SampleLimitSet& s = set.sampleLimits;
    const std::size_t sampleRows = misfit ? rows + 1 : rows;
    s.samples.resize(boost::extents[2][sampleRows][columns]);
    std::fill_n(s.samples.data(), s.samples.num_elements(), kBaseline);
    s.average = Uniform(sampleRows, columns, kBaseline);
    s.upper = Uniform(sampleRows, columns, p.sampleUpper);
    s.lower = Uniform(sampleRows, columns, p.sampleLower);
    return set;
}

// What the station must judge with: the panel type, and the operator's difference mode.
struct Model {
    PanelType panel;
    bool difference = false;

    int TestMode() const {
        return (panel.testMode & ~grid::TM_DIFFERENCE) | (difference ? grid::TM_DIFFERENCE : 0);
    }
};

struct StationUnderTest {
    StationUnderTest() {
        RC_ASSERT(s.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control") == 0);
        RC_ASSERT(s.station.Startup().InitialiseConnection());
    }
    fs::path Folder() const { return s.folder.path().toStdString(); }
    ParameterFileOutcome::Result Load(const ParameterSet& set) {
        const fs::path file = Folder() / "panel.xml";
        std::ofstream(file, std::ios::binary) << ParameterFileText(set);
        return ParameterFileLoad(s.station, [](std::chrono::milliseconds) {}).Run(file).result;
    }

    SimulatedStation s;
};

// The set-up the grid judges with, and the one a save would write, are the model's.
void CheckSetUp(const Model& model, StationUnderTest& sut) {
    const ParameterSet expected = FileOf(model.panel);
    const ParameterSet current = ParameterFileSave(sut.s.station).Current();
    RC_ASSERT(current.panel == expected.panel);
    RC_ASSERT(current.testMode == model.TestMode());
    RC_ASSERT(current.adjacentPercent == expected.adjacentPercent);
    RC_ASSERT(current.sampleLimits.upper == expected.sampleLimits.upper);
    RC_ASSERT(current.sampleLimits.lower == expected.sampleLimits.lower);

    grid::CColorGrid& grid = sut.s.station.Grid();
    const auto [rows, columns] = Shape(expected);
    RC_ASSERT(static_cast<std::size_t>(grid.YCount()) == rows);
    RC_ASSERT(static_cast<std::size_t>(grid.XCount()) == columns);
    RC_ASSERT(grid.GetTestMode() == model.TestMode());
    RC_ASSERT(grid.GetAdjacentPercentMatrix() == expected.adjacentPercent);
}

using Command = rc::state::Command<Model, StationUnderTest>;

struct LoadFile : Command {
    PanelType panel = *GenPanelType();
    void apply(Model& model) const override { model.panel = panel; }
    void run(const Model& model, StationUnderTest& sut) const override {
        RC_ASSERT(sut.Load(FileOf(panel)) == ParameterFileOutcome::Result::Done);
        Model next = model;
        apply(next);
        CheckSetUp(next, sut);
    }
    void show(std::ostream& os) const override { os << "load a file: " << panel; }
};

struct LoadMisfitFile : Command {
    PanelType panel = *GenPanelType();
    void run(const Model& model, StationUnderTest& sut) const override {
        RC_ASSERT(sut.Load(FileOf(panel, true)) == ParameterFileOutcome::Result::Refused);
        CheckSetUp(model, sut);
    }
    void show(std::ostream& os) const override {
        os << "load a file whose sample limits do not fit its areas: " << panel;
    }
};

struct LoadAreaPastTheMatrix : Command {
    PanelType panel = *GenPanelType();
    void run(const Model& model, StationUnderTest& sut) const override {
        ParameterSet set = FileOf(panel);
        set.panel.XSIZE = 33 - panel.xOrigin;
        RC_ASSERT(sut.Load(set) == ParameterFileOutcome::Result::Refused);
        CheckSetUp(model, sut);
    }
    void show(std::ostream& os) const override { os << "load a file whose touch area passes X line 31: " << panel; }
};

// The countdown after an unplug or a link error empties the grid; the start-up after the
// controller is back shapes it again.
struct Replug : Command {
    void run(const Model& model, StationUnderTest& sut) const override {
        sut.s.station.Grid().SetSize(0, 0);
        RC_ASSERT(sut.s.station.Startup().InitialiseConnection());
        CheckSetUp(model, sut);
    }
    void show(std::ostream& os) const override { os << "countdown, then the start-up of the controller back"; }
};

struct SaveAndLoadBack : Command {
    void run(const Model& model, StationUnderTest& sut) const override {
        const fs::path file = sut.Folder() / "saved.xml";
        RC_ASSERT(ParameterFileSave(sut.s.station).Run(file).result == ParameterFileOutcome::Result::Done);
        RC_ASSERT(ParameterFileLoad(sut.s.station, [](std::chrono::milliseconds) {}).Run(file).result ==
                  ParameterFileOutcome::Result::Done);
        CheckSetUp(model, sut);
    }
    void show(std::ostream& os) const override { os << "save the panel type and load the saved file"; }
};

struct SwitchDifference : Command {
    void apply(Model& model) const override { model.difference = !model.difference; }
    void run(const Model& model, StationUnderTest& sut) const override {
        sut.s.station.SetDifferenceMode(!model.difference);
        Model next = model;
        apply(next);
        CheckSetUp(next, sut);
    }
    void show(std::ostream& os) const override { os << "switch difference mode"; }
};

// A frame with one node far below its lower threshold inside the touch area: with the threshold
// test on and difference mode off that frame is never PASS.
struct JudgeDefect : Command {
    int x = *rc::gen::inRange(0, 32);
    int y = *rc::gen::inRange(0, 52);
    int value = *rc::gen::inRange(1, 19000);
    void run(const Model& model, StationUnderTest& sut) const override {
        const PanelType& p = model.panel;
        const int nodeX = p.xOrigin + x % p.xSize;
        const int nodeY = p.yOrigin + y % p.ySize;
        sut.s.devices.Controller().panel().setPattern([nodeX, nodeY, low = value](int px, int py) {
            return static_cast<std::uint16_t>(px == nodeX && py == nodeY ? low : kBaseline);
        });
        RC_ASSERT(sut.s.station.Step().Run());
        const std::string verdict = sut.s.station.Grid().GetVerdict();
        if (!model.difference && (model.TestMode() & grid::TM_THRESHOLD)) RC_ASSERT(verdict != "PASS");
        CheckSetUp(model, sut);
    }
    void show(std::ostream& os) const override {
        os << "judge a frame with a node at " << value << " (X " << x << ", Y " << y << " within the touch area)";
    }
};

RC_GTEST_PROP(PanelTypeProperty, EverySequenceKeepsTheSetUpAndJudgesDefects, ()) {
    const PanelType first = *GenPanelType();
    StationUnderTest sut;
    RC_ASSERT(sut.Load(FileOf(first)) == ParameterFileOutcome::Result::Done);
    Model model{first, false};
    rc::state::check(model, sut,
                     rc::state::gen::execOneOfWithArgs<LoadFile, LoadMisfitFile, LoadAreaPastTheMatrix, Replug,
                                                       SaveAndLoadBack, SwitchDifference, JudgeDefect>());
}

}  // namespace
}  // namespace zx::test
