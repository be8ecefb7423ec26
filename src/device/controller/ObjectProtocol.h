#pragma once
// The controller's register space over the USB transport: chunked memory reads and writes with
// command 0x51, the information block with its CRC-24 check, object lookup through the
// controller object, and the command processor's back up and reset.
//
// Like the transport, it assumes one request at a time. A sequence of requests that must not
// interleave with another's (a connection start-up's reads, a frame with its self test, a
// command's writes) holds the link for the sequence.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "device/controller/ControllerDevice.h"
#include "device/controller/UsbTransport.h"

namespace zx {

class ObjectProtocol {
public:
    static constexpr std::uint8_t kMemoryCommand = 0x51;
    static constexpr std::uint8_t kReadOk = 0x00;
    static constexpr std::uint8_t kWriteOk = 0x04;
    static constexpr std::uint8_t kNormalReset = 0x01;
    static constexpr std::uint8_t kBootloaderReset = 0xA5;
    static constexpr std::uint8_t kBackUpCommand = 0x55;
    static constexpr int kResetAttempts = 10;
    static constexpr std::chrono::milliseconds kResetRetryDelay{500};

    explicit ObjectProtocol(UsbTransport& transport) : transport_(transport) {}

    UsbTransport& Transport() { return transport_; }

    // The controller link for the caller's sequence of requests, waiting while another sequence
    // holds it. A sequence may hold it again for a sequence inside it.
    std::unique_lock<std::recursive_mutex> TakeLink() { return std::unique_lock(linkOwner_); }

    int ReadMemory(std::uint16_t address, std::span<std::uint8_t> out);
    // noWait skips the answer check (only the reset command is sent that way).
    int WriteMemory(std::uint16_t address, std::span<const std::uint8_t> data, bool noWait = false);
    // Largest payload of one memory request: endpoint 0's packet size − 6, within one report.
    std::size_t ChunkSize() const;

    // Reads and checks the information block into the controller object and gives the
    // transport the matrix size: 0, 2, 17 (stored CRC disagrees; the block is kept as read),
    // 25 or a transport error.
    int ReadInformationBlock();
    // The controller object of the link (empty until the block has been read); null when
    // the link does not receive.
    std::shared_ptr<ControllerDevice> Device() const { return transport_.Device(); }

    // Object accessors of the current controller; 0 when absent or unknown.
    std::uint16_t ObjectAddress(std::uint8_t type, int instance = 0) const;
    int ObjectSize(std::uint8_t type) const;
    int ObjectInstances(std::uint8_t type) const;
    std::uint8_t ReportIdOwner(int reportId) const;

    // Reads or writes bytes of an object instance from a byte offset: 9 when the instance is
    // absent, 1 when the range leaves it.
    int ReadObject(std::uint8_t type, int instance, std::uint16_t offset, std::span<std::uint8_t> out);
    int WriteObject(std::uint8_t type, int instance, std::uint16_t offset, std::span<const std::uint8_t> data);

    // Command processor: back up the configuration to non-volatile memory.
    int BackUp();
    // Resets the controller (into its bootloader when asked), closes the link and reopens it.
    // The information block must be read again afterwards.
    int Reset(bool bootloader);

private:
    int CheckRange(std::uint8_t type, int instance, std::uint16_t offset, std::size_t count,
                   std::uint16_t& address) const;

    UsbTransport& transport_;
    std::recursive_mutex linkOwner_;
};

}  // namespace zx
