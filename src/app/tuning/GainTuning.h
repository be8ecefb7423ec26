#pragma once
// Command 32806 "全局增益设定(&C)": the gain dialog on the controller's object T46.
//
// Acquisition stops, and after 500 ms the object is read; a read that fails is told to the
// operator and nothing is written. "OK" writes the new image with the backup (a failed write is
// told and the dialog stays open), warns that the controller restarts, and 500 ms later resets
// it; 1500 ms after that the dialog closes and `restarted` gets the reset's result, so that the
// window brings the connection back. Any other end sets the threshold mode and restarts
// acquisition.

#include <chrono>
#include <functional>

#include "app/tuning/TuningContext.h"

namespace zx {

class GainTuning {
  public:
    static constexpr std::chrono::milliseconds kOpenWait{500};
    static constexpr std::chrono::milliseconds kResetWait{500};
    static constexpr std::chrono::milliseconds kReconnectWait{1500};
    static constexpr const char* kRestartCaption = "请注意设备将自动重启！";
    static constexpr const char* kRestartText =
        "增益调整后需要重新插拔USB才能生效！软件将自动重新插拔设备，请不要关掉软件！\r\n"
        "如发生错误请先关闭软件，等待15秒后再插拔一次USB，然后再开启测试软件！";

    GainTuning(const TuningContext& context, std::function<void(int resetResult)> restarted);

    void Run();

  private:
    TuningContext context_;
    std::function<void(int)> restarted_;
};

}  // namespace zx
