/*
 * Builds the bridge's 65-byte reports and runs each command under the transport lock, as a fixed
 * series of writes plus one read where the bridge answers. Index 0 of every report stays 0 as the
 * report ID; header bytes and payloads start at index 1.
 */
#include "device/bridge/CUSBHardWare.h"

#include <algorithm>

#include "device/bridge/BridgeProtocol.h"

namespace zx {

namespace result = bridge::result;

CUSBHardWare::CUSBHardWare(std::shared_ptr<HidBackend> backend) : hiddata(std::move(backend)) {}

CUSBHardWare::~CUSBHardWare() = default;

// Example: command 0x21 gives 0x00 0xAA 0x55 0x21 followed by zeros.
HidReport CUSBHardWare::header(std::uint8_t command) {
    HidReport report{};
    report[1] = bridge::kHeader0;
    report[2] = bridge::kHeader1;
    report[3] = command;
    return report;
}

// Waits at most kReadTimeout for one report and copies the 64 bytes after its report ID. A null
// out only checks that an answer came.
int CUSBHardWare::readAnswer(Block* out) {
    const int code = readReport(bridge::kReadTimeout);
    if (code != result::kOk) return code;
    if (out != nullptr) std::copy_n(lastReport() + 1, out->size(), out->begin());
    return result::kOk;
}

int CUSBHardWare::blockWrite(std::uint8_t block, const Block& data) {
    std::lock_guard lock(transportLock_);
    if (!deviceOpen()) return result::kNotLinked;
    HidReport number{};
    number[1] = block;
    HidReport payload{};
    std::copy(data.begin(), data.end(), payload.begin() + 1);
    // The first write that fails ends the command with its code, and the later reports are not
    // sent.
    for (const HidReport& report : {header(bridge::kBlockWrite), number, payload}) {
        if (const int code = writeReport(report); code != result::kOk) return code;
    }
    return result::kOk;
}

int CUSBHardWare::blockRead(std::uint8_t block, Block& out) {
    std::lock_guard lock(transportLock_);
    if (!deviceOpen()) return result::kNotLinked;
    // Queued input is dropped first, so an earlier report cannot be taken as this command's
    // answer.
    discardPendingInput();
    HidReport arguments{};
    arguments[1] = block;
    arguments[2] = static_cast<std::uint8_t>(bridge::kBlockSize);
    for (const HidReport& report : {header(bridge::kBlockRead), arguments}) {
        if (const int code = writeReport(report); code != result::kOk) return code;
    }
    return readAnswer(&out);
}

int CUSBHardWare::statusRead(Block& out) {
    std::lock_guard lock(transportLock_);
    if (!deviceOpen()) return result::kNotLinked;
    discardPendingInput();
    if (const int code = writeReport(header(bridge::kStatusRead)); code != result::kOk) return code;
    return readAnswer(&out);
}

int CUSBHardWare::statusWrite(const Block& status) {
    std::lock_guard lock(transportLock_);
    if (!deviceOpen()) return result::kNotLinked;
    discardPendingInput();
    HidReport payload{};
    std::copy(status.begin(), status.end(), payload.begin() + 1);
    for (const HidReport& report : {header(bridge::kStatusWrite), payload}) {
        if (const int code = writeReport(report); code != result::kOk) return code;
    }
    return readAnswer(nullptr);  // the bridge acknowledges; the content is of no use
}

// The arguments go in bytes 4-7 and the signature in bytes 8-17. Nothing is read back, so pending
// input is not discarded.
int CUSBHardWare::outputControl(std::uint8_t value, std::uint8_t selector) {
    std::lock_guard lock(transportLock_);
    if (!deviceOpen()) return result::kNotLinked;
    HidReport report = header(bridge::kOutputControl);
    report[4] = bridge::kSettingsBlock;
    report[5] = 0;
    report[6] = value;
    report[7] = selector;
    std::copy(bridge::kSignature.begin(), bridge::kSignature.end(), report.begin() + 8);
    return writeReport(report);
}

}  // namespace zx
