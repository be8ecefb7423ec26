#include "records/AlsaTone.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <vector>

namespace zx {

namespace {

constexpr unsigned kRate = 48000;

// A missing sound card is normal for a station; ALSA would print its complaints to stderr.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

std::vector<std::int16_t> ToneSamples() {
    const auto count = static_cast<std::size_t>(kRate * AlsaTone::kDuration.count() / 1000);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double phase = 2.0 * std::numbers::pi * AlsaTone::kFrequencyHz * static_cast<double>(i) / kRate;
        samples[i] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(phase)));
    }
    return samples;
}

// Plays one tone, giving up at `deadline`. Non-blocking mode throughout, so no ALSA call can
// hold the thread beyond the deadline.
void PlayTone(const std::vector<std::int16_t>& samples, std::chrono::steady_clock::time_point deadline) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 50000) < 0) {
        snd_pcm_close(pcm);
        return;
    }
    std::size_t done = 0;
    while (done < samples.size() && std::chrono::steady_clock::now() < deadline) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm, 10);
            continue;
        }
        if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (n < 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Let the queued samples play out, then close (which drops whatever is left).
    snd_pcm_drain(pcm);
    while (snd_pcm_state(pcm) == SND_PCM_STATE_DRAINING && std::chrono::steady_clock::now() < deadline)
        snd_pcm_wait(pcm, 10);
    snd_pcm_close(pcm);
}

}  // namespace

AlsaTone::AlsaTone() {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsaErrors); });
    thread_ = std::thread([this] { Run(); });
}

AlsaTone::~AlsaTone() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void AlsaTone::Sound() {
    {
        std::lock_guard lock(mutex_);
        if (queued_ >= kMaxQueued) return;
        ++queued_;
    }
    wake_.notify_one();
}

void AlsaTone::Run() {
    const std::vector<std::int16_t> samples = ToneSamples();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || queued_ > 0; });
        if (stopping_) return;
        --queued_;
        lock.unlock();
        PlayTone(samples, std::chrono::steady_clock::now() + kToneDeadline);
        lock.lock();
    }
}

}  // namespace zx
