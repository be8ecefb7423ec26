#pragma once
// Acquisition stopped for the life of the object (and no connection start-up running), so that
// a tuning command's requests are the only ones on the controller link; started again when it
// goes. A stop that does not reach the frame boundary in time leaves the link to the frame in
// flight: the command must not talk to the controller then.

#include "acquisition/Station.h"

namespace zx {

class AcquisitionPause {
  public:
    explicit AcquisitionPause(Station& station) : station_(station), stopped_(station.SuspendAcquisition().stopCode) {}
    ~AcquisitionPause() {
        if (restart_) {
            station_.StartAcquisition();
        } else {
            station_.EndHold();
        }
    }
    AcquisitionPause(const AcquisitionPause&) = delete;
    AcquisitionPause& operator=(const AcquisitionPause&) = delete;

    // 0 when acquisition stopped at a frame boundary, else the stop's code (−100 timed out).
    int Stopped() const { return stopped_; }
    // Acquisition stays stopped: something else brings it back (the controller's restart).
    void LeaveStopped() { restart_ = false; }

  private:
    Station& station_;
    int stopped_;
    bool restart_ = true;
};

}  // namespace zx
