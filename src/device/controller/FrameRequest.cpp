#include "device/controller/FrameRequest.h"

#include <algorithm>
#include <array>

#include "device/controller/ProtocolResult.h"

namespace zx {

namespace {
constexpr std::uint8_t kReportId = 0x01;
constexpr std::uint8_t kStartStream = 0xE1;
}  // namespace

int RequestFrame(ObjectProtocol& protocol, std::uint8_t code, std::span<std::uint8_t> frame) {
    UsbTransport& transport = protocol.Transport();
    const auto device = protocol.Device();
    const std::uint16_t diagnostic = device ? device->DiagnosticAddress() : 0;

    transport.ResetFrameReady();
    const std::array<std::uint8_t, 1> command{code};
    // Without a diagnostic byte nothing is written (address 0 is the read-only information
    // block) and no stream starts: the wait below ends in a time-out.
    if (diagnostic != 0 && protocol.WriteMemory(diagnostic, command) == 0) {
        const std::array<std::uint8_t, 2> start{kReportId, kStartStream};
        transport.Request(start, nullptr, true);
    }
    if (transport.WaitFrameReady(kFrameTimeout)) {
        transport.CopyFrame(frame);
        return result::kOk;
    }
    transport.SignalFrameReady();
    std::fill_n(frame.begin(), std::min(UsbTransport::kFrameBytes, frame.size()), std::uint8_t{0});
    return result::kFrameTimeout;
}

}  // namespace zx
