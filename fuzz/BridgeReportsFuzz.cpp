// The tester bridge's answers as the station takes them: settings blocks, status blocks,
// answers that are short, late, garbled or missing, and writes the device refuses, under every
// operation of the link in any order. The output options always follow the cached settings.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "device/backend/HidBackend.h"
#include "device/bridge/BridgeProtocol.h"
#include "device/bridge/CUSBChannel.h"

namespace {

// The bridge's side of the link, played from the input: each read takes the next answer.
class ScriptedBridge : public zx::HidDevice {
  public:
    explicit ScriptedBridge(FuzzedDataProvider& input) : input_(input) {}

    int write(const zx::HidReport& report) override {
        if (input_.remaining_bytes() == 0) return static_cast<int>(report.size());
        return input_.ConsumeProbability<float>() < 0.05f ? -1 : static_cast<int>(report.size());
    }
    int read(zx::HidReport& report, std::chrono::milliseconds) override {
        if (input_.remaining_bytes() == 0) return 0;
        const int kind = input_.ConsumeIntegralInRange(0, 9);
        if (kind == 0) return 0;   // nothing in time
        if (kind == 1) return -1;  // the device has gone
        const std::vector<std::uint8_t> bytes =
            input_.ConsumeBytes<std::uint8_t>(input_.ConsumeIntegralInRange<std::size_t>(0, report.size()));
        report.fill(0);
        std::copy(bytes.begin(), bytes.end(), report.begin());
        return static_cast<int>(bytes.size());
    }

  private:
    FuzzedDataProvider& input_;
};

class ScriptedBackend : public zx::HidBackend {
  public:
    explicit ScriptedBackend(FuzzedDataProvider& input) : input_(input) {}

    std::vector<zx::HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        const std::string manufacturer(zx::bridge::kManufacturer);
        const std::string product(zx::bridge::kProduct);
        return {{"/dev/hidraw-fuzz", vendorId, productId,
                 std::wstring(manufacturer.begin(), manufacturer.end()),
                 std::wstring(product.begin(), product.end())}};
    }
    std::unique_ptr<zx::HidDevice> open(const std::string&) override {
        return std::make_unique<ScriptedBridge>(input_);
    }

  private:
    FuzzedDataProvider& input_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    zx::CUSBChannel channel(std::make_shared<ScriptedBackend>(input));
    if (channel.open() != 0) return 0;
    // The result output pauses 10 ms twice: a few operations an input keep the runs quick.
    for (int operation = 0; operation < 12 && input.remaining_bytes() > 0; ++operation) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
                channel.loadSettings();
                break;
            case 1:
                channel.storeSettings();
                break;
            case 2:
                channel.setEnabledOutput(input.ConsumeIntegral<std::uint8_t>());
                break;
            case 3:
                channel.setInvertedOutput(input.ConsumeIntegral<std::uint8_t>());
                break;
            case 4:
                channel.setResultOutput(input.ConsumeIntegral<std::uint8_t>());
                break;
            case 5:
                channel.toggleEnabledOutput();
                break;
            default:
                channel.toggleInvertedOutput();
                break;
        }
        if (channel.outputOptions() != channel.settingsCache()[0]) std::abort();
    }
    channel.close();
    return 0;
}
