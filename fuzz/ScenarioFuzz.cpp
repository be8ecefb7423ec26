// A simulator scenario file as anyone may write it: it is read completely or refused with a
// message (the program reports any std::exception of the reading as the file's fault), and a
// scenario that was read drives the panel model.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "sim/BoundedJson.h"
#include "sim/scenario/Scenario.h"
#include "sim/scenario/ScenarioPanel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    zx::sim::Scenario scenario;
    try {
        scenario = zx::sim::ParseScenario(zx::sim::ParseBoundedJson(in));
    } catch (const std::exception&) {
        return 0;
    }
    const auto start = zx::sim::ScenarioPanel::Clock::time_point{};
    zx::sim::ScenarioPanel panel(scenario, start);
    for (const int ms : {0, 1, 999, 5000, 86'400'000}) {
        const auto now = start + std::chrono::milliseconds(ms);
        panel.ProductPresent(now);
        panel.Frame(now);
    }
    return 0;
}
