/*
 * Exposes each virtual bridge as a HID device: enumerate lists the plugged bridges that match the
 * asked IDs under paths built from their list index, open connects to the bridge at such a path,
 * and the device it returns turns HID reports into bridge reports by dropping or adding the
 * leading report ID. Each device holds one bridge link; once the bridge is unplugged, reads and
 * writes on that link fail, even after a replug.
 */
#include "sim/backend/SimHidBackend.h"

#include <algorithm>

namespace zx {
namespace {

constexpr std::string_view kPathPrefix = "sim-hidraw:";

// A link to one virtual bridge. Reports must be exactly 65 bytes with report ID 0, as the
// bridge has no numbered reports; anything else is refused like a failed write.
class SimHidDevice : public HidDevice {
  public:
    SimHidDevice(std::shared_ptr<sim::VirtualBridge> bridge, sim::VirtualBridge::LinkId link)
        : bridge_(std::move(bridge)), link_(link) {}

    int write(const HidReport& report) override {
        // Only report ID 0 is accepted; the bytes after it are the bridge payload.
        if (report[0] != 0) return -1;
        sim::BridgeReport payload{};
        std::copy(report.begin() + 1, report.end(), payload.begin());
        if (bridge_->write(link_, payload) != sim::VirtualBridge::LinkResult::Ok) return -1;
        // Success counts the report ID byte too.
        return static_cast<int>(report.size());
    }

    int read(HidReport& report, std::chrono::milliseconds timeout) override {
        sim::BridgeReport payload{};
        // Ok gives a report with ID 0 in front, Timeout gives 0 bytes, and Gone (unplugged or
        // outdated link) falls through to -1.
        switch (bridge_->read(link_, payload, timeout)) {
            case sim::VirtualBridge::LinkResult::Ok:
                report[0] = 0;
                std::copy(payload.begin(), payload.end(), report.begin() + 1);
                return static_cast<int>(report.size());
            case sim::VirtualBridge::LinkResult::Timeout:
                return 0;
            case sim::VirtualBridge::LinkResult::Gone:
                break;
        }
        return -1;
    }

  private:
    std::shared_ptr<sim::VirtualBridge> bridge_;
    sim::VirtualBridge::LinkId link_;
};

}  // namespace

SimHidBackend::SimHidBackend(std::vector<std::shared_ptr<sim::VirtualBridge>> bridges)
    : bridges_(std::move(bridges)) {}

std::string SimHidBackend::pathOf(std::size_t index) {
    // Paths depend only on position: the bridge at index 2 keeps the same path whether or not
    // earlier bridges are plugged.
    return std::string(kPathPrefix) + std::to_string(index);
}

std::vector<HidDeviceInfo> SimHidBackend::enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidDeviceInfo> result;
    for (std::size_t i = 0; i < bridges_.size(); ++i) {
        // Unplugged bridges are left out, but the rest keep their index-based paths.
        if (!bridges_[i]->isPresent()) continue;
        const sim::VirtualBridge::UsbIdentity identity = bridges_[i]->identity();
        if (identity.vendorId != vendorId || identity.productId != productId) continue;
        result.push_back(HidDeviceInfo{pathOf(i), identity.vendorId, identity.productId,
                                       identity.manufacturer, identity.product});
    }
    return result;
}

std::unique_ptr<HidDevice> SimHidBackend::open(const std::string& path) {
    for (std::size_t i = 0; i < bridges_.size(); ++i) {
        // Only the path is matched; vendor and product are not checked here.
        if (path != pathOf(i)) continue;
        const auto link = bridges_[i]->connect();
        // connect fails while the bridge is unplugged, so the open returns null as for a vanished
        // device.
        if (!link) return nullptr;
        return std::make_unique<SimHidDevice>(bridges_[i], *link);
    }
    return nullptr;
}

}  // namespace zx
