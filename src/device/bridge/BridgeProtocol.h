#pragma once
// The fixed values of the tester bridge: how it is recognised on the bus and the bytes of its
// report protocol. Both ends use them: the bridge link of the station and the virtual bridge
// firmware of the simulator. The manufacturer string and the output-control signature are
// burnt into the bridge firmware; this is the one place that holds them.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zx::bridge {

constexpr std::uint16_t kVendorId = 0x04B4;
constexpr std::uint16_t kProductId = 0xE006;
constexpr std::string_view kManufacturer = "Zentrix Technology";
constexpr std::string_view kProduct = "ZentrixLinkV4";

// Two letters and eight decimal digits, carried in bytes 8-17 of every output-control report.
constexpr std::array<char, 10> kSignature = {'Z', 'X', '2', '0', '1', '6', '0', '8', '1', '8'};

// A report on the wire is the report ID (always 0) followed by 64 payload bytes.
constexpr std::size_t kReportSize = 65;
constexpr std::size_t kPayloadSize = 64;
constexpr std::size_t kBlockSize = 64;

// Every command starts with a header report whose payload begins 0xAA 0x55 <command>.
constexpr std::uint8_t kHeader0 = 0xAA;
constexpr std::uint8_t kHeader1 = 0x55;

enum Command : std::uint8_t {
    kBlockWrite = 0x20,     // + block number report + 64-byte data report; no answer
    kBlockRead = 0x21,      // + block number and length report; one answer with the block
    kStatusRead = 0x24,     // one answer with the 64-byte status block
    kStatusWrite = 0x25,    // + 64-byte status report; one answer, discarded
    kOutputControl = 0x40,  // the header report carries the arguments; no answer
};

// The settings block: byte 0 holds the output options.
constexpr std::uint8_t kSettingsBlock = 0xF9;
constexpr std::uint8_t kOptionEnabled = 0x01;
constexpr std::uint8_t kOptionInverted = 0x02;

// Output-control selectors.
constexpr std::uint8_t kSelectEnabled = 1;
constexpr std::uint8_t kSelectInverted = 2;

// Byte of the status block that switches the buzzer (0 off, 1 on).
constexpr std::size_t kStatusResultByte = 8;

constexpr std::chrono::milliseconds kReadTimeout{200};
constexpr std::chrono::milliseconds kResultOutputPause{10};

// Result codes of the bridge operations.
namespace result {
constexpr int kOk = 0;
constexpr int kOpenFailed = 1;
constexpr int kTimeout = 4;    // no answer within the read time-out
constexpr int kNotLinked = 5;  // the link is not open
constexpr int kIoError = -1;   // the device refused a write or a read (it has gone)
}  // namespace result

}  // namespace zx::bridge
