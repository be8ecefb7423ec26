#pragma once
// Puts a virtual controller behind a umockdev testbed: a usbfs device node whose ioctls
// (control, interrupt OUT and IN URBs, reap, discard, claim) are answered by the virtual
// firmware, so that the real libusb code runs against it. Create it before libusb is used.
// GLib stays inside the .cpp file.
//
// Like the real controller, interface 1 is a HID interface that the kernel's HID driver binds
// at plug-in, with its hidraw node in sysfs: claiming it fails with EBUSY until the driver is
// detached. Detaching removes the hidraw node (a "remove" uevent), attaching again brings it
// back ("add"), as the kernel does.

#include <memory>

#include "sim/VirtualController.h"

namespace zx::test {

class UsbfsEmulator {
public:
    explicit UsbfsEmulator(std::shared_ptr<sim::VirtualController> controller);
    ~UsbfsEmulator();
    UsbfsEmulator(const UsbfsEmulator&) = delete;
    UsbfsEmulator& operator=(const UsbfsEmulator&) = delete;

    // Number of interrupt OUT reports the device has taken.
    int outReports() const;
    // Whether the HID driver holds interface 1.
    bool hidDriverBound() const;
    // Unplugs the device the way the kernel reports it: each interface goes, then the device.
    void unplug();

    struct State;  // the handler's state, shared with the ioctl callback

private:
    std::unique_ptr<State> state_;
};

}  // namespace zx::test
