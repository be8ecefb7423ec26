#pragma once
// A settings change from a dialog or a menu: acquisition stops at a frame boundary first, and
// after the change, 100 ms later, it runs again. A restart that fails is told ("超时！"). A
// station that was not acquiring (no controller linked) is left so: starting acquisition
// without a controller would only judge frames that cannot be read. A controller that connects
// while the pause holds acquisition is acquired from at its end.

#include <chrono>
#include <functional>

namespace zx {

class OperatorMessages;
class Station;

class SettingsPause {
  public:
    static constexpr std::chrono::milliseconds kSettleWait{100};
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    SettingsPause(Station& station, OperatorMessages& messages, Sleeper sleep = {});

    // Stops acquisition unless this pause holds it stopped already.
    void Begin();
    // Restarts acquisition if Begin stopped it; nothing otherwise.
    void End();
    bool Holding() const { return holding_; }

  private:
    Station& station_;
    OperatorMessages& messages_;
    Sleeper sleep_;
    bool holding_ = false;
    bool wasRunning_ = false;
};

}  // namespace zx
