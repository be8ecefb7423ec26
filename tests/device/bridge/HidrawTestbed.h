#pragma once
// A umockdev test bed in which virtual bridges appear as USB HID devices with hidraw nodes, so
// that hidapi's hidraw code enumerates, opens, writes and reads them as it would real bridges.
// Writes and reads on a node reach the virtual bridge through umockdev's live ioctl handler,
// which behaves like the kernel's hidraw driver: the report ID byte of a write is taken off,
// a read gives the bare 64-byte input report, and a read with nothing waiting fails with EAGAIN.
//
// Create the test bed before hidapi is first used. Keeps GLib out of the header.

#include <memory>
#include <string>

#include "sim/bridge/VirtualBridge.h"

namespace zx::test {

class HidrawTestbed {
  public:
    HidrawTestbed();
    ~HidrawTestbed();
    HidrawTestbed(const HidrawTestbed&) = delete;
    HidrawTestbed& operator=(const HidrawTestbed&) = delete;

    // Adds a USB device with one HID interface and its node /dev/hidrawN (N = devices added
    // before), answered by `bridge`. The USB strings come from the bridge's identity; a missing
    // string is left out of sysfs.
    std::string addBridge(std::shared_ptr<sim::VirtualBridge> bridge);
    // Takes the device out of sysfs, as on unplugging; the bridge itself is switched separately.
    void removeBridge(const std::string& devicePath);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zx::test
