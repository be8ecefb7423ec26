/*
 * Begin records whether suspending found acquisition running and marks the pause as holding. A
 * repeated Begin is ignored. End releases only a held pause: it ends the hold when acquisition was
 * idle, or sleeps kSettleWait and then restarts.
 */
#include "app/commands/SettingsPause.h"

#include <thread>

#include "acquisition/Station.h"
#include "app/commands/AcquisitionRestart.h"

namespace zx {

SettingsPause::SettingsPause(Station& station, OperatorMessages& messages, Sleeper sleep)
    : station_(station),
      messages_(messages),
      sleep_(sleep ? std::move(sleep)
                   : Sleeper([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); })) {}

void SettingsPause::Begin() {
    if (holding_) return;
    wasRunning_ = station_.SuspendAcquisition().wasRunning;
    holding_ = true;
}

void SettingsPause::End() {
    if (!holding_) return;
    holding_ = false;
    if (!wasRunning_) {
        station_.EndHold();  // a controller connected meanwhile is acquired from now
        return;
    }
    sleep_(kSettleWait);
    RestartAcquisitionOrTell(station_, messages_);
}

}  // namespace zx
