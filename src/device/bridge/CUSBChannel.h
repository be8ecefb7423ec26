#pragma once
// The bridge link as the station uses it: open and close, the cached settings block with the
// output options, the option switches and the per-frame result output. Every public operation
// holds the channel lock for its whole run, so operations from different threads (window,
// countdown, acquisition) never interleave their reports.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "device/bridge/CUSBHardWare.h"

namespace zx {

class CUSBChannel : public CUSBHardWare {
  public:
    static constexpr std::size_t kSettingsCacheSize = 35;
    using SettingsCache = std::array<std::uint8_t, kSettingsCacheSize>;

    explicit CUSBChannel(std::shared_ptr<HidBackend> backend);
    ~CUSBChannel() override;

    // 0 when a bridge was found and opened, 1 otherwise.
    int open();
    void close();
    bool isOpen() const;

    // The operations below return a code of zx::bridge::result; on a link that is not open they
    // send nothing and change nothing.

    // Block 0xF9 is read; its first 35 bytes replace the cache. A missing answer keeps the cache.
    int loadSettings();
    // Block 0xF9 is read, its first 35 bytes replaced by the cache and the block written back, so
    // bytes 35-63 return to the bridge as they were read. Without an answer nothing is written.
    int storeSettings();
    // Output-control reports: byte 6 = value & 1 (selector 1) or value & 2 (selector 2).
    int setEnabledOutput(std::uint8_t value);
    int setInvertedOutput(std::uint8_t value);
    // The per-frame result signal: status read, byte 8 = value (1 buzzer on, 0 off), status
    // write, with a 10 ms pause before each. Without a status answer nothing is written.
    int setResultOutput(std::uint8_t value);

    // The menu's option switches: toggle the bit in cache byte 0 (even with no bridge open),
    // send the matching output-control report and store the settings block, as one operation.
    int toggleEnabledOutput();
    int toggleInvertedOutput();

    // Cache byte 0 (bit 0 enabled, bit 1 inverted), readable at any time without the lock.
    std::uint8_t outputOptions() const { return outputOptions_.load(); }
    SettingsCache settingsCache() const;

  private:
    int toggleOption(std::uint8_t bit);

    mutable std::recursive_mutex channelLock_;
    SettingsCache settingsCache_{};
    std::atomic<std::uint8_t> outputOptions_{0};
};

}  // namespace zx
