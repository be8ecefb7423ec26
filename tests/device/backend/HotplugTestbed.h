#pragma once
// A umockdev test bed in which USB devices with HID interfaces and their hidraw nodes appear
// and disappear with udev uevents, for the udev hot-plug monitor. Create it before libudev is
// first used. Keeps GLib out of the header (the tests use Qt).

#include <memory>
#include <string>
#include <vector>

namespace zx::test {

class HotplugTestbed {
public:
    struct Interface {
        int number;
        int hidCollections;  // 0: not a HID interface (no hidraw node)
    };

    HotplugTestbed();
    ~HotplugTestbed();
    HotplugTestbed(const HotplugTestbed&) = delete;
    HotplugTestbed& operator=(const HotplugTestbed&) = delete;

    // Adds a USB device with its interfaces (hidraw nodes for the HID ones) without uevents;
    // returns its sysfs path.
    std::string addDevice(unsigned vendorId, unsigned productId, const std::vector<Interface>& interfaces);
    // Raises "add" (or "remove") for the device's interfaces and hidraw nodes.
    void plug(const std::string& devicePath, bool plugged);
    // Raises "remove" (or "add") for the hidraw node of one HID interface alone, as the kernel
    // does when its HID driver lets go of the interface (or binds to it again).
    void bindHidDriver(const std::string& devicePath, int interfaceNumber, bool bound);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zx::test
