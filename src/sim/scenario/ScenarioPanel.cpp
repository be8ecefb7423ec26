/*
 * Simulates panel readings over time from a Scenario copied at construction, with time measured
 * from start_. ProductPresent and SincePlaced split elapsed time into a repeating cycle of
 * presentMs then absentMs. Frame fills every node from that state and then applies the defects.
 * References draws from a second generator with the same seed, so reading references never shifts
 * the panel's random sequence.
 */
#include "sim/scenario/ScenarioPanel.h"

#include <algorithm>

namespace zx::sim {

ScenarioPanel::ScenarioPanel(const Scenario& scenario, Clock::time_point start)
    : scenario_(scenario), start_(start), random_(scenario.seed), referenceRandom_(scenario.seed) {}

bool ScenarioPanel::ProductPresent(Clock::time_point now) const {
    // With absentMs zero or below the product never leaves, and SincePlaced grows without
    // wrapping.
    if (scenario_.absentMs <= 0) return true;
    return SincePlaced(now).count() < scenario_.presentMs;
}

std::chrono::milliseconds ScenarioPanel::SincePlaced(Clock::time_point now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    if (scenario_.absentMs <= 0) return elapsed;
    // Position in the cycle: with presentMs 3000 and absentMs 1000, 7500 ms gives 3500, which is
    // not below 3000, so the fixture is empty.
    return elapsed % std::chrono::milliseconds(scenario_.presentMs + scenario_.absentMs);
}

StreamFrame ScenarioPanel::Frame(Clock::time_point now) {
    const bool present = ProductPresent(now);
    const int level = present ? scenario_.baseline : scenario_.emptyLevel;
    // Noise n gives a span of 2n+1, so the spread runs from -n to +n; a noise of 0 gives a
    // constant level.
    const unsigned span = 2u * static_cast<unsigned>(scenario_.noise) + 1u;
    StreamFrame frame{};
    for (auto& value : frame) {
        const int spread = static_cast<int>(random_() % span) - scenario_.noise;
        value = static_cast<std::uint16_t>(std::clamp(level + spread, 0, 0xFFFF));
    }
    if (!present) return frame;
    const auto placed = SincePlaced(now).count();
    for (const NodeDefect& d : scenario_.defects) {
        // Defects outside the grid are skipped rather than refused.
        if (d.x < 0 || d.x >= kStreamXLines || d.y < 0 || d.y >= kStreamYLines) continue;
        // A positive firstMs limits the defect to the first firstMs of each placement; zero keeps
        // it for the whole placement.
        if (d.firstMs > 0 && placed >= d.firstMs) continue;
        // The frame is x-major: node (x, y) lies at x * kStreamYLines + y.
        auto& value = frame[static_cast<std::size_t>(d.x * kStreamYLines + d.y)];
        if (d.kind == NodeDefect::Kind::Noisy) {
            // A Noisy defect uses value as its own half-width around the level and draws from the
            // same generator, so defect order changes the later random values.
            const int spread = static_cast<int>(random_() % (2u * static_cast<unsigned>(d.value) + 1u)) - d.value;
            value = static_cast<std::uint16_t>(std::clamp(level + spread, 0, 0xFFFF));
            continue;
        }
        value = d.kind == NodeDefect::Kind::Zero ? 0 : static_cast<std::uint16_t>(std::clamp(d.value, 0, 0xFFFF));
    }
    return frame;
}

StreamFrame ScenarioPanel::References() {
    const ReferenceLevels& r = scenario_.references;
    const unsigned span = 2u * static_cast<unsigned>(r.noise) + 1u;
    StreamFrame frame{};
    for (auto& value : frame) {
        const int spread = static_cast<int>(referenceRandom_() % span) - r.noise;
        value = static_cast<std::uint16_t>(std::clamp(r.level + spread, 0, 0xFFFF));
    }
    for (const NodeReading& node : r.nodes) {
        // Listed nodes replace the drawn values with their exact readings, after the noise loop,
        // so they always win.
        frame[static_cast<std::size_t>(node.x * kStreamYLines + node.y)] = static_cast<std::uint16_t>(node.value);
    }
    return frame;
}

}  // namespace zx::sim
