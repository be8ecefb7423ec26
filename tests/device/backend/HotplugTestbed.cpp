/*
 * Builds umockdev devices as a chain of USB device, USB interface, HID device and hidraw node,
 * each a child of the one before, and records each device's interfaces so that uevents can be
 * raised later in kernel order. addDevice adds everything silently and returns the device's sysfs
 * path; plug and bindHidDriver take that path and raise add or remove uevents on the recorded
 * interface and hidraw paths. Device names and hidraw numbers come from counters shared by every
 * device of one test bed, so nodes are numbered hidraw0, hidraw1 and on, in the order they are
 * added.
 */
#include "HotplugTestbed.h"

#include <umockdev.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace zx::test {
namespace {

// Gives zero-padded lower-case hex of at least `digits` places, e.g. Hex(0x3EB, 4) gives 03eb;
// wider values are not cut.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// A vendor page descriptor with `collections` top-level application collections.
std::vector<unsigned char> ReportDescriptor(int collections) {
    std::vector<unsigned char> descriptor = {0x06, 0x00, 0xFF};  // usage page (vendor)
    // Zero collections give only the three usage-page bytes.
    for (int c = 0; c < collections; ++c) {
        const std::vector<unsigned char> collection = {0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0xA1, 0x02,
                                                       0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xC0, 0xC0};
        descriptor.insert(descriptor.end(), collection.begin(), collection.end());
    }
    return descriptor;
}

// Takes ownership of a GLib-allocated path from umockdev, frees it, and turns null into an empty
// string.
std::string Take(gchar* path) {
    std::string text = path != nullptr ? path : "";
    g_free(path);
    return text;
}

}  // namespace

struct HotplugTestbed::Impl {
    // Owned here and released in the destructor.
    UMockdevTestbed* testbed = nullptr;
    // Devices are numbered from 1, so the first is named 1-1 and its interfaces 1-1:1.<n>.
    int devices = 0;
    // Shared by all devices: a bridge added after a controller with three HID interfaces gets
    // hidraw3.
    int hidrawNodes = 0;
    struct Child {
        int number;
        std::string interface;
        std::string hidraw;  // empty: not a HID interface
    };
    std::map<std::string, std::vector<Child>> children;  // device → its interfaces
};

HotplugTestbed::HotplugTestbed() : impl_(std::make_unique<Impl>()) {
    impl_->testbed = umockdev_testbed_new();
    // A failed test bed throws here rather than handing a null bed to later umockdev calls.
    if (impl_->testbed == nullptr) throw std::runtime_error("cannot create the umockdev test bed");
}

HotplugTestbed::~HotplugTestbed() { g_object_unref(impl_->testbed); }

std::string HotplugTestbed::addDevice(unsigned vendorId, unsigned productId, const std::vector<Interface>& interfaces) {
    UMockdevTestbed* bed = impl_->testbed;
    const std::string usbName = "1-" + std::to_string(++impl_->devices);
    const std::string count = std::to_string(interfaces.size());
    const std::string device = Take(umockdev_testbed_add_device(
        bed, "usb", usbName.c_str(), nullptr, "idVendor", Hex(vendorId, 4).c_str(), "idProduct",
        Hex(productId, 4).c_str(), "bNumInterfaces", count.c_str(), nullptr, "DEVTYPE", "usb_device", nullptr));
    std::vector<Impl::Child>& children = impl_->children[device];
    for (const Interface& interface : interfaces) {
        const std::string name = usbName + ":1." + std::to_string(interface.number);
        // bInterfaceNumber is two hex digits while the name keeps the decimal number, so interface
        // 10 is named 1-N:1.10 with attribute 0a; class 03 marks HID interfaces, ff the rest.
        const std::string usbInterface = Take(umockdev_testbed_add_device(
            bed, "usb", name.c_str(), device.c_str(), "bInterfaceNumber", Hex(static_cast<unsigned>(interface.number), 2).c_str(),
            "bInterfaceClass", interface.hidCollections > 0 ? "03" : "ff", nullptr, "DEVTYPE", "usb_interface", nullptr));
        // Recorded before the HID check so that plug also raises uevents for interfaces without a
        // hidraw node.
        children.push_back({interface.number, usbInterface, {}});
        if (interface.hidCollections == 0) continue;
        const std::string hidName = "0003:" + Hex(vendorId, 4) + ":" + Hex(productId, 4) + "." +
                                    Hex(static_cast<unsigned>(impl_->hidrawNodes + 1), 4);
        const std::string hidId = "0003:0000" + Hex(vendorId, 4) + ":0000" + Hex(productId, 4);
        const std::string hid = Take(umockdev_testbed_add_device(bed, "hid", hidName.c_str(), usbInterface.c_str(),
                                                                 nullptr, "HID_ID", hidId.c_str(), nullptr));
        std::vector<unsigned char> descriptor = ReportDescriptor(interface.hidCollections);
        umockdev_testbed_set_attribute_binary(bed, hid.c_str(), "report_descriptor", descriptor.data(),
                                              static_cast<gssize>(descriptor.size()));
        // Post-increment: the node takes the current count while the HID device name above used
        // count + 1, so hidraw0 sits under a HID device numbered 0001.
        const std::string node = "hidraw" + std::to_string(impl_->hidrawNodes++);
        const std::string devname = "/dev/" + node;
        children.back().hidraw = Take(umockdev_testbed_add_device(
            bed, "hidraw", node.c_str(), hid.c_str(), nullptr, "DEVNAME", devname.c_str(), nullptr));
    }
    return device;
}

void HotplugTestbed::plug(const std::string& devicePath, bool plugged) {
    // As the kernel does it: an interface arrives before its hidraw node and goes after it.
    for (const Impl::Child& child : impl_->children.at(devicePath)) {
        if (!plugged && !child.hidraw.empty())
            umockdev_testbed_uevent(impl_->testbed, child.hidraw.c_str(), "remove");
        umockdev_testbed_uevent(impl_->testbed, child.interface.c_str(), plugged ? "add" : "remove");
        if (plugged && !child.hidraw.empty())
            umockdev_testbed_uevent(impl_->testbed, child.hidraw.c_str(), "add");
    }
}

void HotplugTestbed::bindHidDriver(const std::string& devicePath, int interfaceNumber, bool bound) {
    for (const Impl::Child& child : impl_->children.at(devicePath)) {
        // Only the hidraw node gets a uevent while the interface stays; an interface number with
        // no hidraw node, or not on this device, raises nothing.
        if (child.number == interfaceNumber && !child.hidraw.empty()) {
            umockdev_testbed_uevent(impl_->testbed, child.hidraw.c_str(), bound ? "add" : "remove");
        }
    }
}

}  // namespace zx::test
