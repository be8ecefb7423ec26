/*
 * Builds a umockdev test bed where each virtual bridge appears as a USB device, its interface, a
 * HID device and a hidraw node, with the sysfs attributes and udev properties that hidapi's hidraw
 * code reads during discovery. Each hidraw node is a plain file with an ioctl handler attached.
 * Reads and writes on it run onRead and onWrite on umockdev's worker thread, which pass payloads
 * to that node's VirtualBridge over a link made when a client opens the node. onIoctl answers the
 * report-descriptor requests. Impl owns the Node records whose addresses the handlers receive, and
 * addBridge returns the USB device path that removeBridge takes.
 */
#include "HidrawTestbed.h"

#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zx::test {
namespace {

// Vendor-defined page, one collection with a 64-byte input and a 64-byte output report and no
// report IDs, like the bridge's.
constexpr unsigned char kReportDescriptor[] = {
    0x06, 0x00, 0xFF,  // usage page (vendor 0xFF00)
    0x09, 0x01,        // usage 1
    0xA1, 0x01,        // collection (application)
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8
    0x95, 0x40,        //   report count 64
    0x09, 0x01,        //   usage 1
    0x81, 0x02,        //   input (data, variable, absolute)
    0x95, 0x40,        //   report count 64
    0x09, 0x01,        //   usage 1
    0x91, 0x02,        //   output (data, variable, absolute)
    0xC0,              // end collection
};

// Sysfs strings are bytes, so wide identity strings are encoded by hand: below 0x80 as one byte,
// below 0x800 as two, otherwise three. For example, 0xE9 becomes 0xC3 0xA9.
std::string utf8(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (code >> 6)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xE0 | (code >> 12)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

// Four hex digits, zero-padded: lower case for the USB idVendor/idProduct attributes, upper case
// in HID names. For example, 0x1a2 gives "01a2" or "01A2".
std::string hex4(unsigned value, bool upper) {
    char text[16];
    std::snprintf(text, sizeof text, upper ? "%04X" : "%04x", value);
    return text;
}

// One hidraw node: the virtual bridge and the link the node's user has opened on it.
struct Node {
    std::shared_ptr<sim::VirtualBridge> bridge;
    // Empty until a client opens the node, and also when connect gives no link.
    std::optional<sim::VirtualBridge::LinkId> link;
};

// The handlers run on umockdev's worker thread, one request at a time.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    if (request == HIDIOCGRDESCSIZE) {
        // Resolving maps the client's pointer argument into this process. Failure is answered with
        // EFAULT, as for a bad user pointer.
        UMockdevIoctlData* size = umockdev_ioctl_data_resolve(argument, 0, sizeof(int), &error);
        if (size == nullptr) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return TRUE;
        }
        // The descriptor's byte count, which the caller uses to size its HIDIOCGRDESC request.
        int value = sizeof kReportDescriptor;
        umockdev_ioctl_data_update(size, 0, reinterpret_cast<guint8*>(&value), sizeof value);
        g_object_unref(size);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (request == HIDIOCGRDESC) {
        UMockdevIoctlData* descriptor =
            umockdev_ioctl_data_resolve(argument, 0, sizeof(hidraw_report_descriptor), &error);
        if (descriptor == nullptr) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return TRUE;
        }
        hidraw_report_descriptor value{};
        // The whole struct goes back, unused tail included; size tells the reader how many bytes
        // count.
        value.size = sizeof kReportDescriptor;
        std::memcpy(value.value, kReportDescriptor, sizeof kReportDescriptor);
        umockdev_ioctl_data_update(descriptor, 0, reinterpret_cast<guint8*>(&value), sizeof value);
        g_object_unref(descriptor);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    // ENOTTY is the errno for an ioctl the device does not support.
    umockdev_ioctl_client_complete(client, -1, ENOTTY);
    return TRUE;
}

// Every open() of the node is a new client: it gets a fresh link (none while unplugged).
void onClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, gpointer data) {
    Node& node = *static_cast<Node*>(data);
    // Each new client replaces the previous link, so the node serves only the latest open.
    node.link = node.bridge->connect();
}

gboolean onWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    Node& node = *static_cast<Node*>(data);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    const auto length = static_cast<std::size_t>(argument->data_len);
    // Without a link the write fails as on a removed device.
    if (!node.link) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    // Like the kernel for a device without numbered reports: report ID 0 is taken off.
    sim::BridgeReport payload{};
    const guint8* bytes = argument->data;
    // A 65-byte write starting with 0 gives offset 1 and copies 64 bytes. A write whose first byte
    // is not 0 is copied from byte 0. Bytes past a short write stay zero.
    std::size_t offset = length > 0 && bytes[0] == 0 ? 1 : 0;
    std::memcpy(payload.data(), bytes + offset, std::min(payload.size(), length - offset));
    // Any result other than Ok is treated as a vanished device.
    if (node.bridge->write(*node.link, payload) != sim::VirtualBridge::LinkResult::Ok) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    // The full length, including a removed report ID, is returned as the count written.
    umockdev_ioctl_client_complete(client, static_cast<glong>(length), 0);
    return TRUE;
}

gboolean onRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    Node& node = *static_cast<Node*>(data);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    if (!node.link) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    // The worker thread must not block; an answer is queued as soon as its command is written.
    sim::BridgeReport report{};
    // Timeout means no answer is queued and becomes EAGAIN, the errno of a read with nothing to
    // read. Gone falls through to ENODEV.
    switch (node.bridge->read(*node.link, report, std::chrono::milliseconds{0})) {
        case sim::VirtualBridge::LinkResult::Ok: {
            // At most 64 bytes, fewer if the caller's buffer is smaller. No report ID is put in
            // front, since the descriptor defines none.
            const auto length =
                std::min<std::size_t>(report.size(), static_cast<std::size_t>(argument->data_len));
            umockdev_ioctl_data_update(argument, 0, report.data(), static_cast<gint>(length));
            umockdev_ioctl_client_complete(client, static_cast<glong>(length), 0);
            return TRUE;
        }
        case sim::VirtualBridge::LinkResult::Timeout:
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return TRUE;
        case sim::VirtualBridge::LinkResult::Gone:
            break;
    }
    umockdev_ioctl_client_complete(client, -1, ENODEV);
    return TRUE;
}

}  // namespace

// Nodes are held through unique_ptr so the addresses given to the signal handlers stay fixed as
// the vector grows. Handlers are kept only to be released.
struct HidrawTestbed::Impl {
    UMockdevTestbed* testbed = nullptr;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<UMockdevIoctlBase*> handlers;
};

HidrawTestbed::HidrawTestbed() : impl_(std::make_unique<Impl>()) {
    impl_->testbed = umockdev_testbed_new();
    if (impl_->testbed == nullptr) throw std::runtime_error("cannot create the umockdev test bed");
}

HidrawTestbed::~HidrawTestbed() {
    // The test bed is released before the handlers that were attached to it.
    g_object_unref(impl_->testbed);
    for (UMockdevIoctlBase* handler : impl_->handlers) g_object_unref(handler);
}

// Names come from the bridge's index: the first bridge becomes USB "1-1", interface "1-1:1.0", HID
// "...0001" and hidraw0.
std::string HidrawTestbed::addBridge(std::shared_ptr<sim::VirtualBridge> bridge) {
    const std::size_t index = impl_->nodes.size();
    const sim::VirtualBridge::UsbIdentity identity = bridge->identity();
    const std::string number = std::to_string(index + 1);
    const std::string usbName = "1-" + number;

    // Attribute names and values alternate, as umockdev_testbed_add_devicev expects in its
    // null-terminated list.
    std::vector<std::string> attributes = {"idVendor",  hex4(identity.vendorId, false),
                                           "idProduct", hex4(identity.productId, false),
                                           "bcdDevice", "0400"};
    // A missing string adds no attribute, which is how the emulation test builds a device without
    // a manufacturer.
    if (identity.manufacturer)
        attributes.insert(attributes.end(), {"manufacturer", utf8(*identity.manufacturer)});
    if (identity.product) attributes.insert(attributes.end(), {"product", utf8(*identity.product)});
    std::vector<gchar*> attributeList;
    // The pointers point into attributes, which must outlive the add_devicev call below.
    for (std::string& text : attributes) attributeList.push_back(text.data());
    attributeList.push_back(nullptr);
    std::vector<std::string> usbProperties = {"DEVTYPE", "usb_device"};
    std::vector<gchar*> usbPropertyList = {usbProperties[0].data(), usbProperties[1].data(), nullptr};

    gchar* usb = umockdev_testbed_add_devicev(impl_->testbed, "usb", usbName.c_str(), nullptr,
                                              attributeList.data(), usbPropertyList.data());
    gchar* interface =
        umockdev_testbed_add_device(impl_->testbed, "usb", (usbName + ":1.0").c_str(), usb,
                                    "bInterfaceNumber", "00", nullptr, "DEVTYPE", "usb_interface", nullptr);
    const std::string ids = hex4(identity.vendorId, true) + ":" + hex4(identity.productId, true);
    // For example, vendor 0x1A2B, product 0x3C4D and index 0 give "0003:1A2B:3C4D.0001".
    const std::string hidName = "0003:" + ids + "." + hex4(static_cast<unsigned>(index + 1), true);
    // Here each ID is padded to eight digits: "0003:00001A2B:00003C4D" for the IDs above.
    const std::string hidId =
        "0003:0000" + hex4(identity.vendorId, true) + ":0000" + hex4(identity.productId, true);
    gchar* hid =
        umockdev_testbed_add_device(impl_->testbed, "hid", hidName.c_str(), interface, nullptr, "HID_ID",
                                    hidId.c_str(), "HID_NAME", "tester bridge", "HID_UNIQ", "", nullptr);
    umockdev_testbed_set_attribute_binary(impl_->testbed, hid, "report_descriptor",
                                          const_cast<guint8*>(kReportDescriptor), sizeof kReportDescriptor);
    const std::string nodeName = "hidraw" + std::to_string(index);
    // The minor number follows the index, so each node gets its own device number.
    const std::string devNumber = "241:" + std::to_string(index);
    const std::string devName = "/dev/" + nodeName;
    gchar* hidraw =
        umockdev_testbed_add_device(impl_->testbed, "hidraw", nodeName.c_str(), hid, "dev", devNumber.c_str(),
                                    nullptr, "DEVNAME", devName.c_str(), nullptr);
    // As in the kernel's sysfs, the class device links to its parent; hidapi reads the HID IDs
    // through it.
    umockdev_testbed_set_attribute_link(impl_->testbed, hidraw, "device", "..");
    // The node itself: a plain file, which poll() always finds readable, so a read goes
    // straight to the handler as on a hidraw node with a report waiting.
    gchar* root = umockdev_testbed_get_root_dir(impl_->testbed);
    // Constructing the temporary stream creates the empty file, and it is closed at the end of the
    // statement.
    std::ofstream(std::string(root) + devName).flush();
    g_free(root);

    // The node is stored before the signals connect, so the pointer passed to them is already
    // owned by Impl.
    impl_->nodes.push_back(std::make_unique<Node>(Node{std::move(bridge), std::nullopt}));
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "client-connected", G_CALLBACK(onClientConnected), impl_->nodes.back().get());
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(onIoctl), impl_->nodes.back().get());
    g_signal_connect(handler, "handle-read", G_CALLBACK(onRead), impl_->nodes.back().get());
    g_signal_connect(handler, "handle-write", G_CALLBACK(onWrite), impl_->nodes.back().get());
    impl_->handlers.push_back(handler);
    GError* error = nullptr;
    // Routes opens, reads, writes and ioctls on devName to this handler.
    const bool attached = umockdev_testbed_attach_ioctl(impl_->testbed, devName.c_str(), handler, &error);
    // The message is copied before the error is cleared.
    std::string message = error != nullptr ? error->message : "";
    g_clear_error(&error);

    // The USB path is copied before every umockdev string is freed, so nothing is leaked even when
    // the attach failed and the call throws.
    std::string result = usb;
    g_free(usb);
    g_free(interface);
    g_free(hid);
    g_free(hidraw);
    if (!attached) throw std::runtime_error("cannot attach the hidraw handler: " + message);
    return result;
}

void HidrawTestbed::removeBridge(const std::string& devicePath) {
    // Takes the path addBridge returned. The Node and its handler stay in Impl until destruction.
    umockdev_testbed_remove_device(impl_->testbed, devicePath.c_str());
}

}  // namespace zx::test
