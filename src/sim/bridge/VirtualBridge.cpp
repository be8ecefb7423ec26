/*
 * Simulates the bridge's HID side: each write on a live link feeds a small state machine (expect_)
 * that parses command headers and the follow-up reports multi-report commands need, and answers
 * are queued with a due time for read to hand back in order. A link id is the generation number,
 * which every unplug raises, so links opened before an unplug stay dead. The settings block can be
 * kept in a JSON file, saved on each change and loaded at construction. Methods that may change
 * the status result byte compare it before and after and tell the buzzer observer outside the
 * lock.
 */
#include "sim/bridge/VirtualBridge.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "device/bridge/BridgeProtocol.h"
#include "sim/BoundedJson.h"

namespace zx::sim {
namespace {

namespace protocol = zx::bridge;

// Widens byte by byte, so only ASCII text keeps its meaning.
std::wstring widen(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Two lowercase hex digits per byte, high nibble first; every byte is written, zeros included.
std::string toHex(const BridgeReport& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::optional<BridgeReport> fromHex(const std::string& text) {
    // Exactly two characters per report byte are needed; any other length is rejected rather than
    // padded or cut, and digits may be upper or lower case.
    if (text.size() != 2 * std::tuple_size_v<BridgeReport>) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    BridgeReport bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = nibble(text[2 * i]);
        const int low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

}  // namespace

VirtualBridge::VirtualBridge()
    : identity_{protocol::kVendorId, protocol::kProductId, widen(protocol::kManufacturer),
                widen(protocol::kProduct)},
      status_(powerOnStatus()) {
    // The settings block exists from construction on, which settingsBlock relies on when it
    // dereferences its find.
    blocks_[protocol::kSettingsBlock] = factorySettings();
}

VirtualBridge::VirtualBridge(std::filesystem::path settingsFile) : VirtualBridge() {
    settingsFile_ = std::move(settingsFile);
    // The delegated constructor has already stored the factory settings, so a missing or
    // unreadable file leaves them in place.
    loadSettings();
}

BridgeReport VirtualBridge::factorySettings() {
    BridgeReport block{};
    // Only the enabled option is set; every other byte is zero.
    block[0] = protocol::kOptionEnabled;
    return block;
}

BridgeReport VirtualBridge::powerOnStatus() {
    // Firmware version 4.2 in the first bytes; the buzzer (byte 8) is off.
    BridgeReport status{};
    status[0] = 0x04;
    status[1] = 0x02;
    return status;
}

VirtualBridge::UsbIdentity VirtualBridge::identity() const {
    // Returned as a copy under the lock, since setIdentity may run on another thread.
    std::lock_guard lock(mutex_);
    return identity_;
}

void VirtualBridge::setIdentity(UsbIdentity identity) {
    std::lock_guard lock(mutex_);
    identity_ = std::move(identity);
}

bool VirtualBridge::isPresent() const {
    std::lock_guard lock(mutex_);
    return present_;
}

std::optional<VirtualBridge::LinkId> VirtualBridge::connect() {
    std::lock_guard lock(mutex_);
    if (!present_) return std::nullopt;
    // Answers queued for an earlier link are dropped so the new link does not read them.
    input_.clear();
    return generation_;
}

bool VirtualBridge::linkAliveLocked(LinkId link) const {
    // A link dies when the bridge is absent or an unplug has moved the generation past it, so it
    // stays dead after a replug.
    return present_ && link == generation_;
}

VirtualBridge::LinkResult VirtualBridge::write(LinkId link, const BridgeReport& report) {
    bool buzzerBefore = false;
    {
        std::lock_guard lock(mutex_);
        if (!linkAliveLocked(link)) return LinkResult::Gone;
        // The result byte is sampled before handling so notifyBuzzer can tell whether this report
        // changed it.
        buzzerBefore = status_[protocol::kStatusResultByte] != 0;
        // Recording keeps every report on a live link, even while the bridge does not answer.
        if (recording_) recorded_.push_back(report);
        if (answering_) handleLocked(report);
        // Every write on a live link counts down, answered or not: with a count of 2, the second
        // write is handled, then unplugs the bridge, and still returns Ok.
        if (reportsUntilUnplug_ && --*reportsUntilUnplug_ == 0) unplugLocked();
    }
    // Called after the lock is released, so the observer may call back into the bridge.
    notifyBuzzer(buzzerBefore);
    return LinkResult::Ok;
}

VirtualBridge::LinkResult VirtualBridge::read(LinkId link, BridgeReport& report,
                                              std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(mutex_);
    while (true) {
        if (!linkAliveLocked(link)) return LinkResult::Gone;
        const auto now = std::chrono::steady_clock::now();
        // Only the front answer is looked at, so answers come out in the order queued even if a
        // later one fell due earlier.
        if (!input_.empty() && input_.front().due <= now) {
            report = input_.front().report;
            input_.pop_front();
            return LinkResult::Ok;
        }
        if (now >= deadline) return LinkResult::Timeout;
        // Sleeps until the front answer is due or the deadline, whichever is first; answerLocked
        // and unplugLocked notify, after which the loop checks the link and the queue again.
        const auto until = input_.empty() ? deadline : std::min(deadline, input_.front().due);
        inputArrived_.wait_until(lock, until);
    }
}

void VirtualBridge::setPresent(bool present) {
    bool buzzerBefore = false;
    {
        std::lock_guard lock(mutex_);
        buzzerBefore = status_[protocol::kStatusResultByte] != 0;
        // Only the step from present to absent runs the unplug; a replug just sets the flag,
        // leaving the generation raised so old links stay dead.
        if (present_ && !present) unplugLocked();
        present_ = present;
    }
    notifyBuzzer(buzzerBefore);
}

void VirtualBridge::unplugLocked() {
    // Without power the firmware forgets everything but its non-volatile settings block.
    present_ = false;
    // Raising the generation kills every link handed out before.
    ++generation_;
    reportsUntilUnplug_.reset();
    // A command cut off halfway is forgotten and queued answers are dropped; readers waiting in
    // read wake and return Gone.
    expect_ = Expect::Header;
    status_ = powerOnStatus();
    input_.clear();
    inputArrived_.notify_all();
}

void VirtualBridge::setAnswering(bool answering) {
    std::lock_guard lock(mutex_);
    // Reports taken while silent were not parsed, so answering resumes expecting a fresh header.
    if (answering && !answering_) expect_ = Expect::Header;
    answering_ = answering;
}

void VirtualBridge::unplugAfterReports(std::size_t count) {
    bool buzzerBefore = false;
    {
        std::lock_guard lock(mutex_);
        buzzerBefore = status_[protocol::kStatusResultByte] != 0;
        if (count == 0) {
            // A count of zero unplugs at once if present; a nonzero count arms the countdown that
            // write runs.
            if (present_) unplugLocked();
        } else {
            reportsUntilUnplug_ = count;
        }
    }
    notifyBuzzer(buzzerBefore);
}

// A block write takes three reports (header, block number in byte 0, then the whole block), a
// block read two (header, then block number in byte 0 and length in byte 1), a status write two;
// other headers act at once.
void VirtualBridge::handleLocked(const BridgeReport& report) {
    switch (expect_) {
        case Expect::Header:
            handleHeaderLocked(report);
            return;
        case Expect::BlockWriteNumber:
            pendingBlock_ = report[0];
            expect_ = Expect::BlockWriteData;
            return;
        case Expect::BlockWriteData:
            // The report becomes the block as it stands; writing the settings block also saves it.
            blockLocked(pendingBlock_) = report;
            if (pendingBlock_ == protocol::kSettingsBlock) saveSettingsLocked();
            expect_ = Expect::Header;
            return;
        case Expect::BlockReadArgs: {
            // A length above kBlockSize is clamped to it; bytes past the length stay zero in the
            // answer.
            const std::size_t length = std::min<std::size_t>(report[1], protocol::kBlockSize);
            // An unknown block number reads as a zero block, since blockLocked creates it.
            const BridgeReport& block = blockLocked(report[0]);
            BridgeReport answer{};
            std::copy_n(block.begin(), length, answer.begin());
            answerLocked(answer);
            expect_ = Expect::Header;
            return;
        }
        case Expect::StatusWriteData:
            status_ = report;
            // The new status is echoed back as the answer.
            answerLocked(status_);
            expect_ = Expect::Header;
            return;
    }
}

void VirtualBridge::handleHeaderLocked(const BridgeReport& report) {
    // Reports without the two header bytes are ignored and leave expect_ at Header.
    if (report[0] != protocol::kHeader0 || report[1] != protocol::kHeader1) return;  // not a command
    switch (report[2]) {
        case protocol::kBlockWrite:
            expect_ = Expect::BlockWriteNumber;
            return;
        case protocol::kBlockRead:
            expect_ = Expect::BlockReadArgs;
            return;
        case protocol::kStatusRead:
            // Status read needs no follow-up report: the answer is queued at once.
            answerLocked(status_);
            return;
        case protocol::kStatusWrite:
            expect_ = Expect::StatusWriteData;
            return;
        case protocol::kOutputControl:
            handleOutputControlLocked(report);
            return;
        default:
            return;  // unknown commands are ignored
    }
}

void VirtualBridge::handleOutputControlLocked(const BridgeReport& report) {
    // Payload: AA 55 40 block 0 value selector signature[10]. Reports without our signature or
    // for another block are refused.
    if (report[3] != protocol::kSettingsBlock) return;
    if (!std::equal(
            protocol::kSignature.begin(), protocol::kSignature.end(), report.begin() + 7,
            [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; }))
        return;
    BridgeReport& settings = blockLocked(protocol::kSettingsBlock);
    std::uint8_t bit = 0;
    if (report[6] == protocol::kSelectEnabled) {
        bit = protocol::kOptionEnabled;
    } else if (report[6] == protocol::kSelectInverted) {
        bit = protocol::kOptionInverted;
    } else {
        return;
    }
    // Only the selected bit of byte 0 changes, taken from the value in byte 5; every other bit is
    // kept, and the block is saved.
    settings[0] = static_cast<std::uint8_t>((settings[0] & ~bit) | (report[5] & bit));
    saveSettingsLocked();
}

BridgeReport& VirtualBridge::blockLocked(std::uint8_t number) {
    // operator[] inserts a zero-filled block for a number not seen before.
    return blocks_[number];
}

void VirtualBridge::setAnswerDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    answerDelay_ = delay;
}

void VirtualBridge::answerLocked(const BridgeReport& report) {
    // Due after the current answer delay, so a delay change affects only answers queued
    // afterwards.
    input_.push_back(Answer{std::chrono::steady_clock::now() + answerDelay_, report});
    inputArrived_.notify_all();
}

bool VirtualBridge::buzzerOn() const {
    std::lock_guard lock(mutex_);
    return status_[protocol::kStatusResultByte] != 0;
}

void VirtualBridge::setBuzzerObserver(BuzzerObserver observer) {
    std::lock_guard lock(mutex_);
    buzzerObserver_ = std::move(observer);
}

void VirtualBridge::notifyBuzzer(bool before) {
    BuzzerObserver observer;
    bool now = false;
    {
        std::lock_guard lock(mutex_);
        now = status_[protocol::kStatusResultByte] != 0;
        // No call when the result byte's zero or nonzero state is unchanged or no observer is set;
        // the observer is copied so it runs without the lock.
        if (now == before || !buzzerObserver_) return;
        observer = buzzerObserver_;
    }
    observer(now);
}

BridgeReport VirtualBridge::settingsBlock() const {
    std::lock_guard lock(mutex_);
    const auto found = blocks_.find(protocol::kSettingsBlock);
    // Never end(): the constructor stores this block and nothing here erases from blocks_.
    return found->second;
}

void VirtualBridge::setSettingsBlock(const BridgeReport& block) {
    std::lock_guard lock(mutex_);
    blocks_[protocol::kSettingsBlock] = block;
    // A block set from outside is also written to the settings file when one is configured.
    saveSettingsLocked();
}

BridgeReport VirtualBridge::statusBlock() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void VirtualBridge::setStatusBlock(const BridgeReport& block) {
    bool buzzerBefore = false;
    {
        std::lock_guard lock(mutex_);
        buzzerBefore = status_[protocol::kStatusResultByte] != 0;
        status_ = block;
    }
    notifyBuzzer(buzzerBefore);
}

void VirtualBridge::setRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
}

std::vector<BridgeReport> VirtualBridge::recordedReports() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

void VirtualBridge::saveSettingsLocked() const {
    // Runs with mutex_ held by its callers; without a settings file the block lives only in
    // memory.
    if (!settingsFile_) return;
    // Written beside and renamed over, so a crash never leaves half a file.
    const nlohmann::json state = {{"settingsBlock", toHex(blocks_.at(protocol::kSettingsBlock))}};
    std::filesystem::path temporary = *settingsFile_;
    temporary += ".tmp";
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << state.dump(2) << '\n';
        if (!out) error = std::make_error_code(std::errc::io_error);
    }
    if (!error) std::filesystem::rename(temporary, *settingsFile_, error);
    // A failed save is only reported; the block in memory keeps its new value.
    if (error) {
        std::cerr << "virtual bridge: cannot keep the settings block in " << settingsFile_->string() << ": "
                  << error.message() << '\n';
    }
}

void VirtualBridge::loadSettings() {
    std::ifstream in(*settingsFile_);
    // Loading never writes the file; the next save creates it.
    if (!in) return;  // first run: factory settings
    nlohmann::json state;
    try {
        state = ParseBoundedJson(in);
    } catch (const std::exception&) {
        // A parse failure is treated the same as a file of the wrong shape.
        state = nullptr;  // not a settings block: said below
    }
    std::optional<BridgeReport> block;
    if (state.is_object() && state.contains("settingsBlock") && state["settingsBlock"].is_string())
        block = fromHex(state["settingsBlock"].get<std::string>());
    // A non-object, a missing or non-string key, or text of the wrong length or with non-hex
    // characters all keep the factory settings.
    if (!block) {
        std::cerr << "virtual bridge: " << settingsFile_->string()
                  << " is not a settings block; starting from the factory settings\n";
        return;
    }
    // The lock is taken only for the store, since reading the file touches no shared state.
    std::lock_guard lock(mutex_);
    blocks_[protocol::kSettingsBlock] = *block;
}

}  // namespace zx::sim
