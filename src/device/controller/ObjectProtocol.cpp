/*
 * Turns object reads and writes into chunked memory requests on the controller's register space.
 * ReadObject and WriteObject use CheckRange to resolve an instance's address and size through the
 * controller object. ReadMemory and WriteMemory then split the range into chunks of ChunkSize
 * bytes, send one transport Request per chunk and check each answer's status byte. Without a
 * controller object every lookup gives 0, so object access fails with kObjectMissing. Reset holds
 * the link for its whole write, close and reopen sequence.
 */
#include "device/controller/ObjectProtocol.h"

#include <algorithm>
#include <array>
#include <thread>

#include "device/controller/ControllerUsbIds.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {

namespace {
constexpr std::uint8_t kReportId = 0x01;
constexpr std::size_t kRequestHeader = 6;  // report ID, command, length, read count, address
constexpr std::size_t kAnswerData = 3;     // an answer's data start at byte 3
constexpr std::uint32_t kAddressSpace = 0x10000;

// The sum is computed in std::size_t, so it cannot wrap at 16 bits. For example, address 0xFFF0
// with 0x20 bytes gives 0x10010, which is over 0x10000 and is rejected.
bool InsideAddressSpace(std::uint16_t address, std::size_t count) {
    return address + count <= kAddressSpace;
}
}  // namespace

// Each request spends 6 bytes on its header, so a 64-byte endpoint 0 gives 58 data bytes per chunk
// unless the report is smaller. An endpoint size of 6 or less gives 0, and the memory loops then
// fail on their first chunk.
std::size_t ObjectProtocol::ChunkSize() const {
    const std::size_t ep0 = transport_.Ep0PacketSize();
    if (ep0 <= kRequestHeader) return 0;
    return std::min(ep0 - kRequestHeader, UsbTransport::kReportSize - kRequestHeader);
}

// Each chunk: [1] 0x51, [2] 2 (two address bytes follow), [3] count, [4..5] address.
// The answer's status is byte 1 and its data start at byte 3.
int ObjectProtocol::ReadMemory(std::uint16_t address, std::span<std::uint8_t> out) {
    // An empty span never enters the loop below and gives kOk, even on a closed link or with a
    // chunk size of 0.
    if (!InsideAddressSpace(address, out.size())) return result::kBadArgument;
    const std::size_t chunk = ChunkSize();
    for (std::size_t done = 0; done < out.size();) {
        // A chunk size of 0 is reported as kNoHandle when no device is open and as a bad answer
        // otherwise.
        if (chunk == 0) return transport_.IsOpen() ? result::kBadAnswer : UsbTransport::kNoHandle;
        // With a chunk size of 58, reading 100 bytes at 0x0100 sends count 58 at 0x0100 and then
        // count 42 at 0x013A.
        const std::size_t count = std::min(chunk, out.size() - done);
        const auto at = static_cast<std::uint16_t>(address + done);
        const std::array<std::uint8_t, kRequestHeader> request{
            kReportId, kMemoryCommand, 2, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(at & 0xFF),
            static_cast<std::uint8_t>(at >> 8)};
        UsbTransport::Report answer{};
        // Every read chunk waits for its answer, and any transport error ends the read at once.
        // Bytes already copied stay in out.
        if (const int rc = transport_.Request(request, &answer, false); rc != 0) return rc;
        if (answer[1] != kReadOk) return result::kBadAnswer;
        // Only count bytes are taken from the answer, starting at byte 3, so the rest of the
        // report is ignored.
        std::copy_n(answer.begin() + kAnswerData, count, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += count;
    }
    return result::kOk;
}

// Each chunk: [1] 0x51, [2] count + 2, [3] 0 (nothing to read back), [4..5] address, [6..] data.
int ObjectProtocol::WriteMemory(std::uint16_t address, std::span<const std::uint8_t> data, bool noWait) {
    if (!InsideAddressSpace(address, data.size())) return result::kBadArgument;
    const std::size_t chunk = ChunkSize();
    for (std::size_t done = 0; done < data.size();) {
        if (chunk == 0) return transport_.IsOpen() ? result::kBadAnswer : UsbTransport::kNoHandle;
        const std::size_t count = std::min(chunk, data.size() - done);
        const auto at = static_cast<std::uint16_t>(address + done);
        // The request is sized for a full report, but only the header and count data bytes are
        // passed to Request, which pads the report with zeros.
        std::array<std::uint8_t, UsbTransport::kReportSize> request{
            kReportId, kMemoryCommand, static_cast<std::uint8_t>(count + 2), 0, static_cast<std::uint8_t>(at & 0xFF),
            static_cast<std::uint8_t>(at >> 8)};
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), count, request.begin() + kRequestHeader);
        UsbTransport::Report answer{};
        const auto sent = std::span(request).first(count + kRequestHeader);
        if (const int rc = transport_.Request(sent, &answer, noWait); rc != 0) return rc;
        // With noWait the transport returns at once after zeroing its stored response, so the
        // answer holds no status worth checking.
        if (!noWait && answer[1] != kWriteOk) return result::kBadAnswer;
        done += count;
    }
    return result::kOk;
}

int ObjectProtocol::ReadInformationBlock() {
    const std::shared_ptr<ControllerDevice> device = Device();
    // With no controller object, an open link gives kNotLinked and a closed one gives the
    // transport's kNoHandle.
    if (!device) return transport_.IsOpen() ? result::kNotLinked : UsbTransport::kNoHandle;
    std::array<std::uint8_t, ControllerDevice::kIdBytes> id{};
    // Only the identification bytes are read first, because byte 6 decides through
    // ControllerDevice::BlockSize how long the whole block is.
    if (const int rc = ReadMemory(0, id); rc != 0) return rc;
    std::vector<std::uint8_t> block(ControllerDevice::BlockSize(id[6]));
    // The whole block is read again from address 0, identification included, so Load sees it as
    // one contiguous image.
    if (const int rc = ReadMemory(0, block); rc != 0) return rc;
    return device->Load(block);
}

std::uint16_t ObjectProtocol::ObjectAddress(std::uint8_t type, int instance) const {
    const auto device = Device();
    return device ? device->ObjectAddress(type, instance) : 0;
}

int ObjectProtocol::ObjectSize(std::uint8_t type) const {
    const auto device = Device();
    return device ? device->ObjectSize(type) : 0;
}

int ObjectProtocol::ObjectInstances(std::uint8_t type) const {
    const auto device = Device();
    return device ? device->ObjectInstances(type) : 0;
}

std::uint8_t ObjectProtocol::ReportIdOwner(int reportId) const {
    const auto device = Device();
    return device ? device->ReportIdOwnerType(reportId) : 0;
}

int ObjectProtocol::CheckRange(std::uint8_t type, int instance, std::uint16_t offset, std::size_t count,
                               std::uint16_t& address) const {
    // An address of 0 means absent, so an object can never be used at address 0.
    address = ObjectAddress(type, instance);
    if (address == 0) return result::kObjectMissing;
    // The offset and count must stay inside the object. For a 36-byte object, offset 30 with count
    // 8 reaches 38 and gives kBadArgument.
    if (offset + count > static_cast<std::size_t>(ObjectSize(type))) return result::kBadArgument;
    address = static_cast<std::uint16_t>(address + offset);
    return result::kOk;
}

int ObjectProtocol::ReadObject(std::uint8_t type, int instance, std::uint16_t offset, std::span<std::uint8_t> out) {
    std::uint16_t address = 0;
    if (const int rc = CheckRange(type, instance, offset, out.size(), address); rc != 0) return rc;
    return ReadMemory(address, out);
}

int ObjectProtocol::WriteObject(std::uint8_t type, int instance, std::uint16_t offset,
                                std::span<const std::uint8_t> data) {
    std::uint16_t address = 0;
    if (const int rc = CheckRange(type, instance, offset, data.size(), address); rc != 0) return rc;
    return WriteMemory(address, data);
}

int ObjectProtocol::BackUp() {
    const std::array<std::uint8_t, 1> command{kBackUpCommand};
    // BackUp waits for the write's answer, unlike the reset command.
    return WriteObject(object::T6, 0, object::kT6BackUp, command);
}

// The reset command gets no answer: the controller drops off the bus. While the link is
// briefly not linked the command is retried; then the link is closed and reopened once the
// controller is back. The first reopen waits one retry delay so that it does not catch the
// controller before it has gone.
int ObjectProtocol::Reset(bool bootloader) {
    // The link stays held until Reset returns, through the retries, the close and every reopen
    // attempt, so no other sequence can use the half-reset link.
    const auto link = TakeLink();
    std::uint16_t address = 0;
    if (const int rc = CheckRange(object::T6, 0, object::kT6Reset, 1, address); rc != 0) return rc;
    const std::array<std::uint8_t, 1> command{bootloader ? kBootloaderReset : kNormalReset};
    int rc = WriteMemory(address, command, true);
    // Only a kNotLinked result is retried, up to 10 times at 500 ms intervals. Any other result,
    // success included, goes straight on to the close.
    for (int retry = 0; rc == result::kNotLinked && retry < kResetAttempts; ++retry) {
        std::this_thread::sleep_for(kResetRetryDelay);
        rc = WriteMemory(address, command, true);
    }
    // The link is closed whatever the write returned, and the write's own error is not returned
    // once a reopen succeeds.
    transport_.Close();
    // Each attempt first sleeps 500 ms, so a controller that never comes back costs about 5 s. The
    // error of the last failed open is returned.
    for (int attempt = 0; attempt < kResetAttempts; ++attempt) {
        std::this_thread::sleep_for(kResetRetryDelay);
        rc = transport_.Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer, kMaxTouchProduct);
        if (rc == 0) return result::kOk;
    }
    return rc;
}

}  // namespace zx
