#include "UsbfsEmulator.h"

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace zx::test {

namespace {
constexpr const char* kDeviceNode = "/dev/bus/usb/001/002";

// Device descriptor followed by one configuration: interface 0 without endpoints and
// interface 1 with interrupt IN 0x81 and interrupt OUT 0x02 of 64 bytes.
std::string DescriptorsHex(const std::array<std::uint8_t, 18>& device) {
    static const std::uint8_t kConfig[] = {9, 2, 41, 0, 2, 1, 0, 0x80, 50,   //
                                           9, 4, 0,  0, 0, 0xFF, 0, 0, 0,    //
                                           9, 4, 1,  0, 2, 0xFF, 0, 0, 0,    //
                                           7, 5, 0x81, 3, 64, 0, 1,          //
                                           7, 5, 0x02, 3, 64, 0, 1};
    std::string hex;
    char byte[3];
    for (std::uint8_t b : device) std::snprintf(byte, sizeof byte, "%02x", b), hex += byte;
    for (std::uint8_t b : kConfig) std::snprintf(byte, sizeof byte, "%02x", b), hex += byte;
    return hex;
}
}  // namespace

struct UsbfsEmulator::State {
    std::shared_ptr<sim::VirtualController> controller;
    UMockdevTestbed* testbed = nullptr;
    UMockdevIoctlBase* handler = nullptr;
    mutable std::mutex mutex;
    std::deque<UMockdevIoctlData*> done;       // completed URBs waiting to be reaped
    std::vector<UMockdevIoctlData*> pendingIn;  // IN URBs waiting for a report
    std::deque<UMockdevIoctlData*> discarded;
    int outReports = 0;

    bool handle(UMockdevIoctlClient* client);
    void submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    std::vector<std::uint8_t> controlAnswer(const std::uint8_t* setup) const;
};

static gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
    return static_cast<UsbfsEmulator::State*>(user)->handle(client);
}

bool UsbfsEmulator::State::handle(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
            const guint32 value = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            std::memcpy(caps->data, &value, sizeof value);
            g_object_unref(caps);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESETEP:
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        case USBDEVFS_SUBMITURB: submit(client, arg); return true;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: reap(client, arg); return true;
        case USBDEVFS_DISCARDURB: discard(client, arg); return true;
        default: return false;
    }
}

// GET_DESCRIPTOR for the device and string descriptors; strings in UTF-16LE.
std::vector<std::uint8_t> UsbfsEmulator::State::controlAnswer(const std::uint8_t* setup) const {
    const int type = setup[3];
    const int index = setup[2];
    if (setup[0] != 0x80 || setup[1] != 6) return {};
    if (type == 1) {
        const auto d = controller->deviceDescriptor();
        return {d.begin(), d.end()};
    }
    if (type != 3) return {};
    if (index == 0) return {4, 3, 0x09, 0x04};
    const std::string text = controller->stringDescriptor(static_cast<std::uint8_t>(index));
    std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (char c : text) answer.insert(answer.end(), {static_cast<std::uint8_t>(c), 0});
    return answer;
}

void UsbfsEmulator::State::submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    UMockdevIoctlData* buffer =
        umockdev_ioctl_data_resolve(urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer), urb->buffer_length, nullptr);
    g_object_unref(buffer);  // stays attached to the URB

    std::lock_guard lock(mutex);
    if (!controller->present()) {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    auto* bytes = static_cast<std::uint8_t*>(urb->buffer);
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
        const auto answer = controlAnswer(bytes);
        const int wanted = bytes[6] | (bytes[7] << 8);
        const int length = std::min({static_cast<int>(answer.size()), wanted, urb->buffer_length - 8});
        std::copy_n(answer.begin(), length, bytes + 8);
        urb->actual_length = length;
        urb->status = answer.empty() ? -EPIPE : 0;
        done.push_back(urbData);
    } else if (urb->endpoint == sim::kControllerOutEndpoint) {
        controller->receiveOut(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(urb->buffer_length)));
        ++outReports;
        urb->actual_length = urb->buffer_length;
        urb->status = 0;
        done.push_back(urbData);
    } else if (urb->endpoint == sim::kControllerInEndpoint) {
        pendingIn.push_back(urbData);
    } else {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsEmulator::State::reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    std::lock_guard lock(mutex);
    UMockdevIoctlData* urbData = nullptr;
    if (!discarded.empty()) {
        urbData = discarded.front();
        discarded.pop_front();
        reinterpret_cast<usbdevfs_urb*>(urbData->data)->status = -ENOENT;
    } else if (!done.empty()) {
        urbData = done.front();
        done.pop_front();
    } else if (!pendingIn.empty()) {
        auto* urb = reinterpret_cast<usbdevfs_urb*>(pendingIn.front()->data);
        if (!controller->present()) {
            urb->status = -ENODEV;
            urbData = pendingIn.front();
        } else if (auto take = controller->inEndpoint().tryTake(); take.outcome == sim::UsbInEndpoint::Outcome::Report) {
            const int length = std::min(urb->buffer_length, static_cast<int>(take.report.size()));
            std::copy_n(take.report.begin(), length, static_cast<std::uint8_t*>(urb->buffer));
            urb->actual_length = length;
            urb->status = 0;
            urbData = pendingIn.front();
        }
        if (urbData != nullptr) pendingIn.erase(pendingIn.begin());
    }
    if (urbData == nullptr) {
        umockdev_ioctl_client_complete(client, -1, controller->present() ? EAGAIN : ENODEV);
        return;
    }
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
    umockdev_ioctl_data_set_ptr(pointer, 0, urbData);
    g_object_unref(pointer);
    g_object_unref(urbData);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsEmulator::State::discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    std::lock_guard lock(mutex);
    const auto address = reinterpret_cast<gulong>(*reinterpret_cast<void**>(arg->data));
    auto it = std::find_if(pendingIn.begin(), pendingIn.end(),
                           [address](UMockdevIoctlData* d) { return d->client_addr == address; });
    if (it == pendingIn.end()) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    discarded.push_back(*it);
    pendingIn.erase(it);
    umockdev_ioctl_client_complete(client, 0, 0);
}

UsbfsEmulator::UsbfsEmulator(std::shared_ptr<sim::VirtualController> controller) : state_(std::make_unique<State>()) {
    state_->controller = std::move(controller);
    state_->testbed = umockdev_testbed_new();
    state_->handler = umockdev_ioctl_base_new();
    g_signal_connect(state_->handler, "handle-ioctl", G_CALLBACK(HandleIoctl), state_.get());
    if (!umockdev_testbed_attach_ioctl(state_->testbed, kDeviceNode, state_->handler, nullptr)) {
        throw std::runtime_error("umockdev: cannot attach the usbfs handler");
    }
    const std::string device =
        std::string("P: /devices/pci0000:00/usb1/1-1\n"
                    "N: bus/usb/001/002\n"
                    "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
                    "E: BUSNUM=001\nE: DEVNUM=002\nE: DEVNAME=/dev/bus/usb/001/002\n"
                    "E: ID_VENDOR_ID=03eb\nE: ID_MODEL_ID=212c\n"
                    "A: busnum=1\\n\nA: devnum=2\\n\nA: bConfigurationValue=1\\n\nA: speed=12\\n\n"
                    "A: idVendor=03eb\\n\nA: idProduct=212c\\n\n"
                    "H: descriptors=") +
        DescriptorsHex(state_->controller->deviceDescriptor()) + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(state_->testbed, device.c_str(), &error)) {
        const std::string message = error != nullptr ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("umockdev: cannot add the controller: " + message);
    }
}

UsbfsEmulator::~UsbfsEmulator() {
    {
        std::lock_guard lock(state_->mutex);
        for (auto* d : state_->done) g_object_unref(d);
        for (auto* d : state_->pendingIn) g_object_unref(d);
        for (auto* d : state_->discarded) g_object_unref(d);
    }
    g_clear_object(&state_->handler);
    g_clear_object(&state_->testbed);
}

int UsbfsEmulator::outReports() const {
    std::lock_guard lock(state_->mutex);
    return state_->outReports;
}

}  // namespace zx::test
