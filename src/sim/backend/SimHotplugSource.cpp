/*
 * Builds the interface names a udev monitor would report for the virtual controller and bridge,
 * and passes each name to the handler stored by Start, once per name, on the thread that raises
 * the change.
 */
#include "sim/backend/SimHotplugSource.h"

#include "device/backend/HotplugInterfaceName.h"

namespace zx {

namespace {

constexpr unsigned kControllerVendorId = 0x03EB;
constexpr unsigned kControllerProductId = 0x212C;
constexpr unsigned kBridgeVendorId = 0x04B4;
constexpr unsigned kBridgeProductId = 0xE006;
constexpr int kControllerInterfaces = 3;
constexpr int kControllerDataInterface = 1;
constexpr int kDataCollections = 2;

}  // namespace

std::vector<std::string> SimHotplugSource::ControllerInterfaceNames() {
    std::vector<std::string> names;
    for (int interface = 0; interface < kControllerInterfaces; ++interface) {
        HotplugDeviceFacts facts;
        facts.node = "simhidraw" + std::to_string(interface);
        facts.vendorId = kControllerVendorId;
        facts.productId = kControllerProductId;
        facts.interfaceNumber = interface;
        facts.interfaceCount = kControllerInterfaces;
        // Interface 1 is described with two collections, the others with one.
        facts.collectionCount = interface == kControllerDataInterface ? kDataCollections : 1;
        // One interface can yield several names; all are appended in interface order.
        for (std::string& name : HotplugInterfaceNames(facts)) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> SimHotplugSource::BridgeInterfaceNames() {
    HotplugDeviceFacts facts;
    facts.node = "simhidraw9";
    facts.vendorId = kBridgeVendorId;
    facts.productId = kBridgeProductId;
    return HotplugInterfaceNames(facts);
}

bool SimHotplugSource::Start(Handler handler) {
    // A source built to fail stores no handler, so later raises report nothing.
    if (failToStart_) return false;
    handler_ = std::move(handler);
    return true;
}

void SimHotplugSource::Raise(DeviceChange change, const std::vector<std::string>& interfaceNames) {
    // Before a successful Start there is no handler and changes are dropped.
    if (!handler_) return;
    for (const std::string& name : interfaceNames) handler_(change, name);
}

void SimHotplugSource::ControllerPlugged(bool plugged) {
    // Arrival and removal carry the same names, so a handler can pair a removal with its arrival.
    Raise(plugged ? DeviceChange::Arrival : DeviceChange::Removal, ControllerInterfaceNames());
}

void SimHotplugSource::BridgePlugged(bool plugged) {
    Raise(plugged ? DeviceChange::Arrival : DeviceChange::Removal, BridgeInterfaceNames());
}

}  // namespace zx
