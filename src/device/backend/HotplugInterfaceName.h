#pragma once
// The interface names of a hot-plugged device, built from what udev knows about it. One name
// per interface a Windows station would be told about:
//   hidraw node:   HID#VID_vvvv&PID_pppp[&MI_ii][&COLcc]#<node>
//   USB interface: USB#VID_vvvv&PID_pppp&MI_ii#<interface>   (only for non-HID interfaces: a
//                  HID interface is reported through its hidraw node)
// MI_ii is bInterfaceNumber, present when the device has more than one interface. A HID
// interface with several top-level collections gives one name per collection, COL01, COL02, …
// in report-descriptor order; with one collection there is no COL part. Everything is upper case.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zx {

struct HotplugDeviceFacts {
    enum class Kind { Hidraw, UsbInterface };
    Kind kind = Kind::Hidraw;
    std::string node;           // kernel name: "hidraw3", "1-2:1.0"
    unsigned vendorId = 0;
    unsigned productId = 0;
    int interfaceNumber = -1;   // bInterfaceNumber, −1 unknown
    int interfaceCount = 1;     // bNumInterfaces of the USB device
    int collectionCount = 1;    // top-level collections of the HID report descriptor
};

std::vector<std::string> HotplugInterfaceNames(const HotplugDeviceFacts& facts);

// Top-level collections of a HID report descriptor (short items only; long items are skipped).
int CountTopLevelCollections(std::span<const std::uint8_t> reportDescriptor);

}  // namespace zx
