#pragma once
// A finger run over the panel the way a technician checks every node: a square touch of
// 2 × radius + 1 lines rests on one place for stepMs, then moves on to the next place along a
// serpentine (X lines forward on one row of places, back on the next) until the places have
// covered every node of the stream's 32 × 52 lines; then it starts again or lifts. Touched
// nodes change by −depth, all others by nothing.

#include <chrono>

#include "sim/PanelModel.h"

namespace zx::sim {

struct FingerSweepPath {
    int startMs = 0;  // after the start of the run
    int stepMs = 300;
    int radius = 4;   // lines on each side of the centre
    int depth = 200;  // how far a touched node's signal drops
    bool repeat = true;
};

class FingerSweep {
  public:
    explicit FingerSweep(const FingerSweepPath& path);

    // Places along the path, one per stepMs.
    int Places() const { return columns_ * rows_; }
    SignalFrame Frame(std::chrono::milliseconds sinceStart) const;

  private:
    FingerSweepPath path_;
    int columns_ = 0;  // places across the X lines
    int rows_ = 0;     // rows of places across the Y lines
};

}  // namespace zx::sim
