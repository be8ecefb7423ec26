#pragma once
// Device arrivals and removals from a libudev monitor, read on the owning thread's Qt event
// loop through a QSocketNotifier, one device for each pass of the event loop. hidraw nodes and
// USB interfaces of the watched devices become interface names (HotplugInterfaceName.h). A
// removed device's sysfs entries are gone when its removal is reported, so the names given at
// its arrival (or found at start) are reported again.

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
    // The names of a device that is present in sysfs; empty when it is not watched.
    std::vector<std::string> NamesOf(udev_device* device) const;
    bool Watched(unsigned vendorId, unsigned productId) const;

    std::vector<UsbDeviceId> watched_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<std::string, std::vector<std::string>> known_;  // syspath → names
    Handler handler_;
};

}  // namespace zx
