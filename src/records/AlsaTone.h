#pragma once
// The record tone through ALSA's default playback device, played on a thread of its own so a
// record never waits for the sound card: Sound() only queues the tone. A station without an
// audio device stays silent. Each tone is bounded in time (a stuck device is dropped after
// kToneDeadline), and at most kMaxQueued tones wait, so a burst of records cannot pile up sound.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "records/RecordTone.h"

namespace zx {

class AlsaTone : public RecordTone {
  public:
    static constexpr unsigned kFrequencyHz = 1000;
    static constexpr std::chrono::milliseconds kDuration{100};
    static constexpr std::chrono::milliseconds kToneDeadline{500};
    static constexpr int kMaxQueued = 4;

    AlsaTone();
    AlsaTone(const AlsaTone&) = delete;
    AlsaTone& operator=(const AlsaTone&) = delete;
    // Waits for the tone being played (at most kToneDeadline); queued tones are dropped.
    ~AlsaTone() override;

    void Sound() override;

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    int queued_ = 0;         // guarded by mutex_
    bool stopping_ = false;  // guarded by mutex_
    std::thread thread_;
};

}  // namespace zx
