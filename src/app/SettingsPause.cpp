/*
 * Pauses acquisition while settings are edited and restarts it afterwards only if it was running
 * before. holding_ makes repeated Begin or End calls do nothing, so a second Begin keeps the first
 * answer about whether acquisition was running.
 */
#include "app/SettingsPause.h"

#include <thread>

#include "acquisition/Station.h"
#include "app/OperatorMessages.h"

namespace zx {

// An empty Sleeper falls back to a real thread sleep; a caller can pass one that returns at once.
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
    if (!wasRunning_) return;
    sleep_(kSettleWait);
    if (const std::string failed = station_.RestartAcquisition(); !failed.empty())
        messages_.show({OperatorMessage::Icon::Error, std::nullopt, QString::fromStdString(failed), false});
}

}  // namespace zx
