/*
 * Turns libudev add and remove events for hidraw nodes and USB interfaces into calls on one
 * handler, limited to the watched vendor and product IDs. Start opens the netlink monitor, records
 * the devices already present without reporting them, then gives the monitor's descriptor to a
 * QSocketNotifier whose activations run OnReadable. Describe turns a device into interface names.
 * known_ keeps those names by syspath, so a removal can still be named after sysfs has dropped its
 * entries. unbound_ holds hidraw names whose removal waits on their interface's removal.
 */
#include "device/backend/UdevHotplugMonitor.h"

#include <libudev.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "device/backend/HotplugInterfaceName.h"

namespace zx {

namespace {

// A USB interface of this class is reported only through its hidraw nodes; Describe drops the
// interface itself.
constexpr int kHidClass = 3;

// Parses a sysfs attribute as hex, so "0c" gives 12. A null device, a missing attribute or text
// with no leading hex digit gives the fallback.
int HexAttribute(udev_device* device, const char* name, int fallback) {
    if (device == nullptr) return fallback;
    const char* text = udev_device_get_sysattr_value(device, name);
    if (text == nullptr) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 16);
    return end == text ? fallback : static_cast<int>(value);
}

// Same as HexAttribute but in base ten, so "12" gives 12.
int DecimalAttribute(udev_device* device, const char* name, int fallback) {
    if (device == nullptr) return fallback;
    const char* text = udev_device_get_sysattr_value(device, name);
    if (text == nullptr) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end == text ? fallback : static_cast<int>(value);
}

// Counts top-level collections in the report descriptor of the HID parent. With no HID parent, an
// unreadable file or a count below one, the result is 1.
int CollectionsOf(udev_device* hid) {
    if (hid == nullptr) return 1;
    std::ifstream file(std::string(udev_device_get_syspath(hid)) + "/report_descriptor", std::ios::binary);
    const std::vector<std::uint8_t> descriptor{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return std::max(1, CountTopLevelCollections(descriptor));
}

}  // namespace

UdevHotplugMonitor::UdevHotplugMonitor(std::vector<UsbDeviceId> watched) : watched_(std::move(watched)) {}

// The notifier goes first, so no activation reaches OnReadable while the monitor and the context
// are released.
UdevHotplugMonitor::~UdevHotplugMonitor() {
    notifier_.reset();
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (udev_ != nullptr) udev_unref(udev_);
}

// A second start is refused. Existing devices are noted before the notifier exists, so their later
// removal can be named; they are not reported as arrivals, since NoteExistingDevices never calls
// the handler.
bool UdevHotplugMonitor::Start(Handler handler) {
    if (monitor_ != nullptr) return false;
    udev_ = udev_new();
    if (udev_ == nullptr) return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_interface") < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        return false;
    }
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0) return false;
    handler_ = std::move(handler);
    NoteExistingDevices();
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    return true;
}

bool UdevHotplugMonitor::Watched(unsigned vendorId, unsigned productId) const {
    return std::any_of(watched_.begin(), watched_.end(),
                       [&](const UsbDeviceId& id) { return id.vendorId == vendorId && id.productId == productId; });
}

// A hidraw node takes its interface number from its usb_interface parent and its collection count
// from its HID parent; a USB interface is its own interface. Both take vendor, product and
// interface count from the usb_device ancestor, and an unwatched pair gives empty names. Only a
// hidraw node records interfacePath.
UdevHotplugMonitor::Known UdevHotplugMonitor::Describe(udev_device* device) const {
    HotplugDeviceFacts facts;
    facts.node = udev_device_get_sysname(device);
    const std::string subsystem = udev_device_get_subsystem(device) ? udev_device_get_subsystem(device) : "";
    udev_device* interface = nullptr;
    if (subsystem == "hidraw") {
        interface = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
        facts.collectionCount = CollectionsOf(udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr));
    } else {
        interface = device;
        facts.kind = HotplugDeviceFacts::Kind::UsbInterface;
        if (HexAttribute(interface, "bInterfaceClass", -1) == kHidClass) return {};
    }
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    facts.vendorId = static_cast<unsigned>(HexAttribute(usb, "idVendor", 0));
    facts.productId = static_cast<unsigned>(HexAttribute(usb, "idProduct", 0));
    if (!Watched(facts.vendorId, facts.productId)) return {};
    facts.interfaceNumber = HexAttribute(interface, "bInterfaceNumber", -1);
    facts.interfaceCount = DecimalAttribute(usb, "bNumInterfaces", 1);
    Known known{HotplugInterfaceNames(facts), {}};
    if (subsystem == "hidraw" && interface != nullptr)
        known.interfacePath = udev_device_get_syspath(interface);
    return known;
}

// The usb subsystem also lists usb_device entries, so only hidraw nodes and usb_interface devices
// are described, and only watched ones enter known_.
void UdevHotplugMonitor::NoteExistingDevices() {
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (enumerate == nullptr) return;
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_add_match_subsystem(enumerate, "usb");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        const char* path = udev_list_entry_get_name(entry);
        udev_device* device = udev_device_new_from_syspath(udev_, path);
        if (device == nullptr) continue;
        const char* devtype = udev_device_get_devtype(device);
        const std::string subsystem = udev_device_get_subsystem(device) ? udev_device_get_subsystem(device) : "";
        if (subsystem == "hidraw" || (devtype != nullptr && std::string(devtype) == "usb_interface")) {
            if (Known known = Describe(device); !known.names.empty()) known_[path] = std::move(known);
        }
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
}

void UdevHotplugMonitor::Removed(const std::string& path, std::vector<std::string>& names) {
    if (const auto it = known_.find(path); it != known_.end()) {
        Known& known = it->second;
        if (known.interfacePath.empty()) {
            names = std::move(known.names);
        } else {  // told when its interface goes, if it does
            std::vector<std::string>& waiting = unbound_[known.interfacePath];
            waiting.insert(waiting.end(), known.names.begin(), known.names.end());
        }
        known_.erase(it);
    }
    if (const auto it = unbound_.find(path); it != unbound_.end()) {
        names.insert(names.end(), it->second.begin(), it->second.end());
        unbound_.erase(it);
    }
}

// One device a call: the handler may hold the thread (a controller arrival waits for the device
// to settle), and a burst of changes must not keep the event loop from everything else. The
// notifier fires again while more are queued.
void UdevHotplugMonitor::OnReadable() {
    // Reads one device per activation. Any action other than add or remove leaves names empty, so
    // the handler is not called.
    if (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const std::string action = udev_device_get_action(device) ? udev_device_get_action(device) : "";
        const std::string path = udev_device_get_syspath(device);
        std::vector<std::string> names;
        DeviceChange change = DeviceChange::Arrival;
        if (action == "add") {
            Known known = Describe(device);
            // The driver bound again to an interface that never went: nothing arrived.
            const bool rebound = !known.interfacePath.empty() && unbound_.erase(known.interfacePath) > 0;
            if (!rebound) names = known.names;
            // The node is stored even when rebound, so its next removal can be parked under its
            // interface again.
            if (!known.names.empty()) known_[path] = std::move(known);
        } else if (action == "remove") {
            change = DeviceChange::Removal;
            Removed(path, names);
        }
        udev_device_unref(device);
        // The handler runs only after known_ and unbound_ are updated and the device is released.
        for (const std::string& name : names) handler_(change, name);
    }
}

}  // namespace zx
