/*
 * Serves node frames from one of several sources, all under one mutex. For nextFrame the order is
 * a source, then a pattern, then baseline plus noise. Source, pattern and signal functions run
 * while that mutex is held, so they must not call back into this object: std::mutex is not
 * recursive, and doing so would deadlock.
 */
#include "sim/PanelModel.h"

#include <algorithm>

namespace zx::sim {

PanelModel::PanelModel(std::uint16_t baseline, std::uint16_t noise, unsigned seed)
    : baseline_(baseline), noise_(noise), random_(seed) {}

void PanelModel::setPattern(Pattern pattern) {
    std::lock_guard lock(mutex_);
    pattern_ = std::move(pattern);
}

void PanelModel::setBaseline(std::uint16_t baseline, std::uint16_t noise) {
    std::lock_guard lock(mutex_);
    // Clears the pattern so that baseline and noise apply again; a source set with setSource still
    // takes precedence.
    pattern_ = nullptr;
    baseline_ = baseline;
    noise_ = noise;
}

std::uint16_t PanelModel::baseline() const {
    std::lock_guard lock(mutex_);
    return baseline_;
}

void PanelModel::setSource(Source source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void PanelModel::setReferenceSource(Source source) {
    std::lock_guard lock(mutex_);
    referenceSource_ = std::move(source);
}

void PanelModel::setSignalSource(SignalSource source) {
    std::lock_guard lock(mutex_);
    signalSource_ = std::move(source);
}

StreamFrame PanelModel::referenceFrame() {
    {
        std::lock_guard lock(mutex_);
        // The lock is released before the fallback because nextFrame takes the same mutex.
        if (referenceSource_) return referenceSource_();
    }
    return nextFrame();
}

SignalFrame PanelModel::signalFrame() {
    std::lock_guard lock(mutex_);
    return signalSource_ ? signalSource_() : SignalFrame{};
}

StreamFrame PanelModel::nextFrame() {
    std::lock_guard lock(mutex_);
    if (source_) return source_();
    StreamFrame frame{};
    for (int x = 0; x < kStreamXLines; ++x) {
        for (int y = 0; y < kStreamYLines; ++y) {
            std::uint16_t value = baseline_;
            if (pattern_) {
                value = pattern_(x, y);
            } else if (noise_ > 0) {
                // The modulo gives 0 to 2 × noise, so with noise 60 the spread runs from −60 to
                // +60. The clamp keeps small baselines from going below 0; a baseline of 30 gives
                // at most 0 to 90.
                const int spread = static_cast<int>(random_() % (2u * noise_ + 1u)) - noise_;
                value = static_cast<std::uint16_t>(std::clamp(baseline_ + spread, 0, 0xFFFF));
            }
            frame[static_cast<std::size_t>(x * kStreamYLines + y)] = value;
        }
    }
    return frame;
}

}  // namespace zx::sim
