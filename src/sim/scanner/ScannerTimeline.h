#pragma once
// Plays a simulated run's scans (the scenario's scanner list): a due step types its keys on the
// simulated keyboard scanner or sends its bytes from the simulated COM port. Its owner calls
// RunDue with the time since the station started, on the thread that serves the COM port.

#include <cstddef>
#include <vector>

#include "sim/scanner/SimKeyboardScanner.h"
#include "sim/scanner/SimSerialScanner.h"
#include "sim/scenario/Scenario.h"

namespace zx::sim {

class ScannerTimeline {
  public:
    // `steps` in the order they happen.
    ScannerTimeline(SimKeyboardScanner& keyboard, SimSerialScanner& serial, std::vector<ScannerStep> steps);

    // Plays every step that is due.
    void RunDue(double elapsedSeconds);
    bool Finished() const { return next_ == steps_.size(); }

  private:
    SimKeyboardScanner& keyboard_;
    SimSerialScanner& serial_;
    std::vector<ScannerStep> steps_;
    std::size_t next_ = 0;
};

}  // namespace zx::sim
