#pragma once
// A simulated run as a scenario file describes it (JSON; docs/simulator.md lists the keys):
// the controller's identity and configuration, the panel's readings over time (baseline and
// noise, node defects, product placed and removed), a shorted line, the controller's reference
// values, its power test, a finger run over the panel, the timing model, the bridge, and the
// station settings the run starts with.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/ControllerRegisterMap.h"
#include "sim/scenario/FingerSweep.h"

namespace zx::sim {

struct ScenarioArea {
    bool enable = true;
    int xOrigin = 0;
    int yOrigin = 0;
    int xSize = 0;
    int ySize = 0;
    int gain = 32;
    int upper = 0;
    int lower = 0;
};

struct NodeDefect {
    enum class Kind { Low, High, Zero, Noisy };
    int x = 0;
    int y = 0;
    Kind kind = Kind::Low;
    int value = 0;    // the reading of a low or high node; the noise (±) of a noisy one
    int firstMs = 0;  // shown only in the first firstMs of each placement (not yet lying flat); 0: always
};

// One node's fixed reference value.
struct NodeReading {
    int x = 0;
    int y = 0;
    int value = 0;
};

// The controller's reference values (the mode-0x11 diagnostic page): level ± noise, with some
// nodes fixed.
struct ReferenceLevels {
    int level = 16000;
    int noise = 80;
    std::vector<NodeReading> nodes;
};

// A line the controller's pin-fault self test reports: kind 1 (V), 2 (G) or 3 (S).
struct ShortedLine {
    int kind = 2;
    int x = -1;  // X line, −1 none
    int y = -1;  // Y line, −1 none
};

// A device unplugged or plugged back at a time of the run (ms after the station started).
struct HotplugStep {
    enum class Device { Controller, Bridge };
    int atMs = 0;
    Device device = Device::Controller;
    bool plugged = false;
};

// A code a scanner sends at a time of the run (ms after the station started): typed on the
// keyboard-type scanner, or received from the COM-port scanner.
struct ScannerStep {
    enum class Path { Keyboard, Serial };
    int atMs = 0;
    Path path = Path::Keyboard;
    std::string text;
};

struct Scenario {
    std::string name = "default";
    ControllerIdentity identity;
    ScenarioArea touch{true, 0, 0, 32, 52, 32, 33000, 27000};
    ScenarioArea keys{false, 0, 0, 0, 0, 32, 0, 0};
    bool corruptCrc = false;

    int baseline = 30000;    // reading of a node under a placed product
    int noise = 80;          // ± around it
    int emptyLevel = 3000;   // reading with no product on the fixture
    unsigned seed = 1;
    int presentMs = 0;       // placement cycle: present for presentMs, then absent for absentMs;
    int absentMs = 0;        // absentMs 0 = the product stays
    std::vector<NodeDefect> defects;
    std::optional<ShortedLine> shortedLine;
    bool powerFault = false;  // the self test's power test (code 0x01) reports a failure
    ReferenceLevels references;
    std::optional<FingerSweepPath> fingerSweep;

    int reportIntervalUs = 1000;
    bool bridgePresent = true;
    // Unplug and replug times, in the order they happen.
    std::vector<HotplugStep> hotplug;
    // Scans, in the order they happen.
    std::vector<ScannerStep> scanner;
    // Station settings written to the simulation's own store before it starts:
    // {"OutPutSetting": {"Trigger": 28000}, "ScannerSetting\\Connect": {"Type": 0}, ...}.
    nlohmann::json settings = nlohmann::json::object();
};

// Throws std::runtime_error with the file name and the reason for a file that cannot be
// read or does not describe a scenario.
Scenario LoadScenario(const std::filesystem::path& file);
Scenario ParseScenario(const nlohmann::json& document);

}  // namespace zx::sim
