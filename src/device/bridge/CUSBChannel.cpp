/*
 * Wraps the bridge commands of CUSBHardWare in operations that each hold a recursive channel lock.
 * It keeps a 35-byte copy of the settings block and mirrors its byte 0 in an atomic, so that byte
 * can be read without the lock. The toggles change the cache, then call the locked setters and
 * storeSettings from inside their own lock, which the recursive mutex permits.
 */
#include "device/bridge/CUSBChannel.h"

#include <algorithm>
#include <thread>

#include "device/bridge/BridgeProtocol.h"

namespace zx {

namespace result = bridge::result;

CUSBChannel::CUSBChannel(std::shared_ptr<HidBackend> backend) : CUSBHardWare(std::move(backend)) {}

CUSBChannel::~CUSBChannel() = default;

// A found bridge clears the not-connected flag; a failed search sets it and gives kOpenFailed.
int CUSBChannel::open() {
    std::lock_guard lock(channelLock_);
    const bool found =
        openDevice(bridge::kVendorId, bridge::kProductId, bridge::kManufacturer, bridge::kProduct);
    setNotConnected(found ? 0 : 1);
    return found ? result::kOk : result::kOpenFailed;
}

void CUSBChannel::close() {
    std::lock_guard lock(channelLock_);
    closeDevice();
    setNotConnected(1);
}

bool CUSBChannel::isOpen() const {
    std::lock_guard lock(channelLock_);
    return deviceOpen();
}

int CUSBChannel::loadSettings() {
    std::lock_guard lock(channelLock_);
    Block block{};
    if (const int code = blockRead(bridge::kSettingsBlock, block); code != result::kOk) return code;
    // Only the first 35 of the 64 bytes are cached. outputOptions_ is refreshed along with the
    // cache, so lock-free readers see the new byte 0.
    std::copy_n(block.begin(), settingsCache_.size(), settingsCache_.begin());
    outputOptions_.store(settingsCache_[0]);
    return result::kOk;
}

int CUSBChannel::storeSettings() {
    std::lock_guard lock(channelLock_);
    Block block{};
    // A block that did not arrive must not be written back: it would overwrite the bridge's
    // bytes 35-63 with whatever the receive buffer held.
    if (const int code = blockRead(bridge::kSettingsBlock, block); code != result::kOk) return code;
    std::copy(settingsCache_.begin(), settingsCache_.end(), block.begin());
    return blockWrite(bridge::kSettingsBlock, block);
}

int CUSBChannel::setEnabledOutput(std::uint8_t value) {
    std::lock_guard lock(channelLock_);
    return outputControl(value & bridge::kOptionEnabled, bridge::kSelectEnabled);
}

int CUSBChannel::setInvertedOutput(std::uint8_t value) {
    std::lock_guard lock(channelLock_);
    return outputControl(value & bridge::kOptionInverted, bridge::kSelectInverted);
}

int CUSBChannel::setResultOutput(std::uint8_t value) {
    std::lock_guard lock(channelLock_);
    if (!deviceOpen()) return result::kNotLinked;
    // The transport lock is held across both the status read and the write, so the read, the
    // change and the write stay one exchange on the wire.
    std::lock_guard transport(transportLock());
    std::this_thread::sleep_for(bridge::kResultOutputPause);
    Block status{};
    if (const int code = statusRead(status); code != result::kOk) return code;
    status[bridge::kStatusResultByte] = value;
    std::this_thread::sleep_for(bridge::kResultOutputPause);
    return statusWrite(status);
}

int CUSBChannel::toggleEnabledOutput() {
    return toggleOption(bridge::kOptionEnabled);
}

int CUSBChannel::toggleInvertedOutput() {
    return toggleOption(bridge::kOptionInverted);
}

int CUSBChannel::toggleOption(std::uint8_t bit) {
    std::lock_guard lock(channelLock_);
    // Example: byte 0 = 0x01 toggled with the inverted bit 0x02 gives 0x03, and setInvertedOutput
    // then sends 0x03 & 2 = 2. The settings are stored even when the send fails, and the send's
    // error is returned ahead of the store's.
    const auto options = static_cast<std::uint8_t>(settingsCache_[0] ^ bit);
    settingsCache_[0] = options;
    outputOptions_.store(options);
    const int sent = bit == bridge::kOptionEnabled ? setEnabledOutput(options) : setInvertedOutput(options);
    const int stored = storeSettings();
    return sent != result::kOk ? sent : stored;
}

CUSBChannel::SettingsCache CUSBChannel::settingsCache() const {
    std::lock_guard lock(channelLock_);
    return settingsCache_;
}

}  // namespace zx
