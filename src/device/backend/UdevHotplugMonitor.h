#pragma once
// Device arrivals and removals from a libudev monitor, read on the owning thread's Qt event
// loop through a QSocketNotifier, one device for each pass of the event loop. hidraw nodes and
// USB interfaces of the watched devices become interface names (HotplugInterfaceName.h). A
// removed device's sysfs entries are gone when its removal is reported, so the names given at
// its arrival (or found at start) are reported again.
//
// A hidraw node also goes when only the HID driver lets go of its interface: the station's own
// controller link detaches the kernel driver to claim the interface, and gives it back on close.
// The device is still plugged in then. So the removal of a hidraw node is reported only when its
// USB interface goes too (the kernel removes a device's hidraw nodes just before their
// interfaces); a node that comes back on an interface that stayed is the driver binding again,
// and nothing is reported for it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/backend/HotplugSource.h"

class QSocketNotifier;
struct udev;
struct udev_device;
struct udev_monitor;

namespace zx {

struct UsbDeviceId {
    std::uint16_t vendorId;
    std::uint16_t productId;
};

class UdevHotplugMonitor : public HotplugSource {
public:
    explicit UdevHotplugMonitor(std::vector<UsbDeviceId> watched);
    ~UdevHotplugMonitor() override;
    UdevHotplugMonitor(const UdevHotplugMonitor&) = delete;
    UdevHotplugMonitor& operator=(const UdevHotplugMonitor&) = delete;

    bool Start(Handler handler) override;

private:
    void OnReadable();
    void NoteExistingDevices();
    struct Known {
        std::vector<std::string> names;
        std::string interfacePath;  // of a hidraw node: the syspath of its USB interface
    };
    // The names of a device that is present in sysfs; empty when it is not watched.
    Known Describe(udev_device* device) const;
    void Removed(const std::string& path, std::vector<std::string>& names);
    bool Watched(unsigned vendorId, unsigned productId) const;

    std::vector<UsbDeviceId> watched_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<std::string, Known> known_;  // syspath → what it was reported as
    // USB interface syspath → the names of its hidraw nodes that went while it stayed.
    std::map<std::string, std::vector<std::string>> unbound_;
    Handler handler_;
};

}  // namespace zx
