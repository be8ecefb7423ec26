#pragma once
// Report builders and a channel wired to virtual bridges, shared by the bridge tests.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ScriptedHidBackend.h"
#include "device/bridge/BridgeProtocol.h"
#include "device/bridge/CUSBChannel.h"
#include "sim/backend/SimHidBackend.h"
#include "sim/bridge/VirtualBridge.h"

namespace zx::test {

// A 65-byte report: report ID 0, then `payload` from byte 1, zero-filled.
inline HidReport report(std::initializer_list<std::uint8_t> payload) {
    HidReport result{};
    std::copy(payload.begin(), payload.end(), result.begin() + 1);
    return result;
}

// A 65-byte report carrying a whole 64-byte block in bytes 1-64.
inline HidReport blockReport(const sim::BridgeReport& block) {
    HidReport result{};
    std::copy(block.begin(), block.end(), result.begin() + 1);
    return result;
}

// A block whose byte i is first + i (so every byte is told apart from its neighbours).
inline sim::BridgeReport pattern(std::uint8_t first) {
    sim::BridgeReport block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(first + i);
    return block;
}

// The output-control report as the bridge expects it.
inline HidReport outputControlReport(std::uint8_t value, std::uint8_t selector) {
    HidReport result = report({0xAA, 0x55, 0x40, 0xF9, 0x00, value, selector});
    std::copy(bridge::kSignature.begin(), bridge::kSignature.end(), result.begin() + 8);
    return result;
}

struct ChannelRig {
    explicit ChannelRig(std::size_t bridgeCount = 1) {
        for (std::size_t i = 0; i < bridgeCount; ++i)
            bridges.push_back(std::make_shared<sim::VirtualBridge>());
        backend = std::make_shared<ScriptedHidBackend>(std::make_shared<SimHidBackend>(bridges));
        channel = std::make_unique<CUSBChannel>(backend);
    }
    sim::VirtualBridge& bridge(std::size_t index = 0) { return *bridges.at(index); }

    std::vector<std::shared_ptr<sim::VirtualBridge>> bridges;
    std::shared_ptr<ScriptedHidBackend> backend;
    std::unique_ptr<CUSBChannel> channel;
};

}  // namespace zx::test
