#pragma once
// Command 32837 "单层膜Sensor设定(&S)": the single-layer sensor dialog on the controller's object
// T56. Acquisition keeps running except around each controller request: the read when the dialog
// opens and every apply (write and backup).
//
// A read that fails is told to the operator and the dialog does not open. An apply first checks
// every edit (refused with the reason, nothing written); a failed write is told and the dialog
// stays open with the operator's values.

#include <chrono>

#include "app/tuning/TuningContext.h"

namespace zx {

class SensorTuning {
  public:
    static constexpr std::chrono::milliseconds kOpenWait{500};

    explicit SensorTuning(const TuningContext& context) : context_(context) {}

    void Run();

  private:
    TuningContext context_;
};

}  // namespace zx
