#pragma once
// Node readings of the simulated panel: a baseline with noise, or a fixed pattern for tests.
// The stream always carries 32 X lines × 52 Y lines, X-major (element x × 52 + y).

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>

#include "device/controller/FrameStream.h"

namespace zx::sim {

using StreamFrame = std::array<std::uint16_t, kStreamValues>;

class PanelModel {
public:
    using Pattern = std::function<std::uint16_t(int x, int y)>;
    // Produces whole frames (a scenario that changes over time).
    using Source = std::function<StreamFrame()>;

    explicit PanelModel(std::uint16_t baseline = 15000, std::uint16_t noise = 60, unsigned seed = 1);

    // Replaces baseline and noise by a fixed reading per node.
    void setPattern(Pattern pattern);
    void setBaseline(std::uint16_t baseline, std::uint16_t noise);
    void setSource(Source source);

    StreamFrame nextFrame();
    // The reading a node has without noise (deltas are taken against it).
    std::uint16_t baseline() const;

private:
    mutable std::mutex mutex_;
    std::uint16_t baseline_;
    std::uint16_t noise_;
    std::minstd_rand random_;
    Pattern pattern_;
    Source source_;
};

}  // namespace zx::sim
