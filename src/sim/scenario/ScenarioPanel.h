#pragma once
// The panel of a scenario over time: the product lies on the fixture for presentMs, then the
// fixture is empty for absentMs, and so on. A placed product reads baseline ± noise with its
// node defects (some only while it settles, in the first moments of a placement); an empty
// fixture reads the empty level ± noise. The controller's references stay at their level ±
// their noise whatever lies on the fixture.

#include <chrono>
#include <random>

#include "sim/PanelModel.h"
#include "sim/scenario/Scenario.h"

namespace zx::sim {

class ScenarioPanel {
public:
    using Clock = std::chrono::steady_clock;

    explicit ScenarioPanel(const Scenario& scenario, Clock::time_point start = Clock::now());
    bool ProductPresent(Clock::time_point now) const;
    // How long the product has lain on the fixture (meaningful while it is present).
    std::chrono::milliseconds SincePlaced(Clock::time_point now) const;
    StreamFrame Frame(Clock::time_point now);
    StreamFrame References();

private:
    Scenario scenario_;
    Clock::time_point start_;
    std::minstd_rand random_;
    std::minstd_rand referenceRandom_;
};

}  // namespace zx::sim
