#pragma once
// Node readings of the simulated panel: a baseline with noise, or a fixed pattern for tests.
// The stream always carries 32 X lines × 52 Y lines, X-major (element x × 52 + y). Besides the
// readings the panel has the controller's reference values (the mode-0x11 diagnostic page) and
// the signal change a finger causes (the frame the tester's own check asks for with code 0x08).

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>

#include "device/controller/FrameStream.h"

namespace zx::sim {

using StreamFrame = std::array<std::uint16_t, kStreamValues>;
using SignalFrame = std::array<std::int16_t, kStreamValues>;

class PanelModel {
public:
    using Pattern = std::function<std::uint16_t(int x, int y)>;
    // Produces whole frames (a scenario that changes over time).
    using Source = std::function<StreamFrame()>;
    using SignalSource = std::function<SignalFrame()>;

    explicit PanelModel(std::uint16_t baseline = 15000, std::uint16_t noise = 60, unsigned seed = 1);

    // Replaces baseline and noise by a fixed reading per node.
    void setPattern(Pattern pattern);
    void setBaseline(std::uint16_t baseline, std::uint16_t noise);
    void setSource(Source source);
    // Without a reference source the references are the readings; without a signal source no
    // node changes.
    void setReferenceSource(Source source);
    void setSignalSource(SignalSource source);

    StreamFrame nextFrame();
    StreamFrame referenceFrame();
    SignalFrame signalFrame();
    // The reading a node has without noise (deltas are taken against it).
    std::uint16_t baseline() const;

private:
    mutable std::mutex mutex_;
    std::uint16_t baseline_;
    std::uint16_t noise_;
    std::minstd_rand random_;
    Pattern pattern_;
    Source source_;
    Source referenceSource_;
    SignalSource signalSource_;
};

}  // namespace zx::sim
