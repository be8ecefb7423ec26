#pragma once
// HID access to virtual bridges in the same process, for the simulation mode and for tests.
// The bridges are enumerated in the order given, while they are plugged in.

#include <memory>
#include <vector>

#include "device/backend/HidBackend.h"
#include "sim/bridge/VirtualBridge.h"

namespace zx {

class SimHidBackend : public HidBackend {
  public:
    explicit SimHidBackend(std::vector<std::shared_ptr<sim::VirtualBridge>> bridges);

    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;

    // The path under which the bridge at `index` is enumerated.
    static std::string pathOf(std::size_t index);

  private:
    std::vector<std::shared_ptr<sim::VirtualBridge>> bridges_;
};

}  // namespace zx
