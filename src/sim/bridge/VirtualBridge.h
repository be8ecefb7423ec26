#pragma once
// The virtual tester bridge: the bridge firmware as seen from its USB HID link. It takes the
// 64-byte OUT reports of the bridge protocol and answers with 64-byte IN reports, keeps the
// settings block 0xF9 (in a file, when one is given, so the options survive a restart of the
// simulation) and the status block whose byte 8 drives the buzzer.
//
// A host opens a link with connect() and exchanges reports on it; unplugging the bridge kills
// every link opened before. Scenario switches: absent / unplugged, not answering, answering
// late, and vanishing after a given number of reports (to lose it in the middle of an exchange).

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zx::sim {

using BridgeReport = std::array<std::uint8_t, 64>;

class VirtualBridge {
  public:
    struct UsbIdentity {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        // Empty: the device does not give the string.
        std::optional<std::wstring> manufacturer;
        std::optional<std::wstring> product;
    };
    enum class LinkResult { Ok, Timeout, Gone };
    using LinkId = std::uint64_t;
    using BuzzerObserver = std::function<void(bool on)>;

    // A bridge with our identity and the factory settings, not kept in a file.
    VirtualBridge();
    // The settings block is loaded from `settingsFile` when it exists and written back to it on
    // every change.
    explicit VirtualBridge(std::filesystem::path settingsFile);

    UsbIdentity identity() const;
    void setIdentity(UsbIdentity identity);

    // --- USB side ---------------------------------------------------------------------------
    bool isPresent() const;
    // Opens a link: empty when the bridge is not plugged in. Reports still queued for an
    // earlier link are dropped.
    std::optional<LinkId> connect();
    // One OUT report. Gone when the link is dead (the report is lost).
    LinkResult write(LinkId link, const BridgeReport& report);
    // The next IN report, waiting at most `wait`.
    LinkResult read(LinkId link, BridgeReport& report, std::chrono::milliseconds wait);

    // --- scenario switches ------------------------------------------------------------------
    // Not present: not enumerated, open links die, the status block (and the buzzer) reset.
    void setPresent(bool present);
    // A bridge that stops answering takes every report and does nothing with it.
    void setAnswering(bool answering);
    // The bridge vanishes right after it has handled `count` more OUT reports.
    void unplugAfterReports(std::size_t count);
    // A slow bridge: each answer becomes readable only `delay` after its command.
    void setAnswerDelay(std::chrono::milliseconds delay);

    // --- observation ------------------------------------------------------------------------
    bool buzzerOn() const;
    // Called whenever the buzzer switches, on the thread that switched it, outside the bridge's
    // lock (the observer may query the bridge).
    void setBuzzerObserver(BuzzerObserver observer);
    BridgeReport settingsBlock() const;
    void setSettingsBlock(const BridgeReport& block);
    BridgeReport statusBlock() const;
    void setStatusBlock(const BridgeReport& block);
    // Every OUT report handled while recording is on, in arrival order.
    void setRecording(bool on);
    std::vector<BridgeReport> recordedReports() const;

    static BridgeReport factorySettings();
    static BridgeReport powerOnStatus();

  private:
    enum class Expect { Header, BlockWriteNumber, BlockWriteData, BlockReadArgs, StatusWriteData };

    bool linkAliveLocked(LinkId link) const;
    void handleLocked(const BridgeReport& report);
    void handleHeaderLocked(const BridgeReport& report);
    void handleOutputControlLocked(const BridgeReport& report);
    BridgeReport& blockLocked(std::uint8_t number);
    void answerLocked(const BridgeReport& report);
    void unplugLocked();
    void saveSettingsLocked() const;
    void loadSettings();
    void notifyBuzzer(bool before);

    mutable std::mutex mutex_;
    std::condition_variable inputArrived_;
    UsbIdentity identity_;
    std::optional<std::filesystem::path> settingsFile_;

    bool present_ = true;
    bool answering_ = true;
    std::optional<std::size_t> reportsUntilUnplug_;
    LinkId generation_ = 1;  // a link is alive while the bridge stays plugged in since it opened

    Expect expect_ = Expect::Header;
    std::uint8_t pendingBlock_ = 0;
    std::map<std::uint8_t, BridgeReport> blocks_;  // the settings block and any other written
    BridgeReport status_;
    std::chrono::milliseconds answerDelay_{0};
    struct Answer {
        std::chrono::steady_clock::time_point due;
        BridgeReport report;
    };
    std::deque<Answer> input_;

    bool recording_ = false;
    std::vector<BridgeReport> recorded_;
    BuzzerObserver buzzerObserver_;
};

}  // namespace zx::sim
