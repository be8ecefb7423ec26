/*
 * Emulates the kernel's usbfs interface for one USB device inside a umockdev testbed. The
 * constructor builds the sysfs records, and every ioctl on the device node reaches State::handle
 * through the "handle-ioctl" signal. Control URBs are answered from the virtual controller's
 * descriptors, interrupt OUT URBs go straight to the controller, and interrupt IN URBs wait until
 * a reap finds a report for them. All submitted URBs sit in queues keyed by the open file they
 * came from, under one mutex, until a reap hands them back. Driver detach, reattach and unplug
 * change sysfs and send uevents from a worker thread that runs queued jobs in order.
 */
#include "UsbfsEmulator.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zx::test {

namespace {
// The node the ioctl handler is attached to; it must match the "N:" and DEVNAME lines of the
// device record built in the constructor.
constexpr const char* kDeviceNode = "/dev/bus/usb/001/002";
// The sysfs path of the device, the same as its "P:" line; the interface and HID entries are added
// below it.
constexpr const char* kDevicePath = "/sys/devices/pci0000:00/usb1/1-1";
// The only interface with a kernel driver in this emulation: claims of it are refused while that
// driver holds it.
constexpr unsigned kHidInterface = 1;

// Two top-level vendor collections of 64-byte reports, as the controller's HID interface has.
constexpr std::uint8_t kReportDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01,
                                              0x09, 0x02, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09,
                                              0x03, 0x91, 0x02, 0xC0, 0x09, 0x04, 0xA1, 0x01, 0x85,
                                              0x02, 0x09, 0x05, 0x95, 0x3F, 0x81, 0x02, 0xC0};

// Device descriptor followed by one configuration: interface 0 without endpoints and the HID
// interface 1 (with its HID class descriptor) with interrupt IN 0x81 and interrupt OUT 0x02 of
// 64 bytes.
std::string DescriptorsHex(const std::array<std::uint8_t, 18>& device) {
    // The HID class descriptor takes its report length from kReportDescriptor, so the two tables
    // stay in step.
    static const std::uint8_t kConfig[] = {9,  2,    50,   0,    2,  1,    0,    0x80,
                                           50,  //
                                           9,  4,    0,    0,    0,  0xFF, 0,    0,
                                           0,  //
                                           9,  4,    1,    0,    2,  0x03, 0,    0,
                                           0,  //
                                           9,  0x21, 0x11, 0x01, 0,  1,    0x22, sizeof kReportDescriptor,
                                           0,                                  //
                                           7,  5,    0x81, 3,    64, 0,    1,  //
                                           7,  5,    0x02, 3,    64, 0,    1};
    std::string hex;
    char byte[3];
    // Each byte becomes two lowercase hex digits plus the terminating NUL that fills `byte`, so
    // 0x12 appends "12"; device bytes come before the configuration bytes.
    for (std::uint8_t b : device) std::snprintf(byte, sizeof byte, "%02x", b), hex += byte;
    for (std::uint8_t b : kConfig) std::snprintf(byte, sizeof byte, "%02x", b), hex += byte;
    return hex;
}
}  // namespace

// Shared between the public methods, the ioctl callback and the kernel thread; the callback gets a
// raw pointer to it.
struct UsbfsEmulator::State {
    std::shared_ptr<sim::VirtualController> controller;
    UMockdevTestbed* testbed = nullptr;
    UMockdevIoctlBase* handler = nullptr;
    // Guards the URB queues, the counters, hidBound and claimed; mutable so the const getters can
    // lock it.
    mutable std::mutex mutex;
    // A URB belongs to the open file it was submitted on and is reaped only there: an old handle
    // may still wind down on its own file while the next one is opened.
    struct Urb {
        UMockdevIoctlClient* client;
        // The URB struct as umockdev resolved it from the client. Each queue entry holds one
        // reference, which is dropped when a reap hands the URB back or when the emulator is
        // destroyed.
        UMockdevIoctlData* data;
    };
    std::deque<Urb> done;       // completed URBs waiting to be reaped
    std::deque<Urb> pendingIn;  // IN URBs waiting for a report
    // URBs cancelled by DISCARDURB; a reap returns these first, with status -ENOENT.
    std::deque<Urb> discarded;
    // Takes out the oldest URB of `client` in `urbs`; null when it has none.
    static UMockdevIoctlData* take(std::deque<Urb>& urbs, UMockdevIoctlClient* client);
    UMockdevIoctlData* takeIn(UMockdevIoctlClient* client);
    // Counts the interrupt OUT URBs passed to the controller.
    int outReports = 0;
    bool hidBound = true;  // the kernel's HID driver holds interface 1
    unsigned claimed = 0;  // bit n: interface n claimed through usbfs
    std::string hidPath;   // sysfs path of the HID device (its hidraw node below it)
    std::string hidrawPath;

    // The kernel's side of a change (sysfs entries and uevents) runs in order on its own thread,
    // after the ioctl that caused it has been answered: umockdev's testbed must not change from
    // inside its ioctl handler.
    std::mutex kernelMutex;
    std::condition_variable kernelWake;
    // Guarded by kernelMutex together with kernelStop; filled by inKernel and drained by
    // runKernel.
    std::deque<std::function<void()>> kernelJobs;
    bool kernelStop = false;
    std::thread kernel;
    void inKernel(std::function<void()> job);
    void runKernel();

    void addHidDevice();
    void setHidBound(bool bound);
    bool interfaceArg(UMockdevIoctlData* arg, unsigned& number);
    void driverIoctl(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void getDriver(UMockdevIoctlClient* client, UMockdevIoctlData* arg);

    bool handle(UMockdevIoctlClient* client);
    void submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    std::vector<std::uint8_t> controlAnswer(const std::uint8_t* setup) const;
};

// The user pointer is the State given to g_signal_connect. The destructor clears the handler
// before state_ itself is freed, so the pointer outlives every call.
static gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
    return static_cast<UsbfsEmulator::State*>(user)->handle(client);
}

// Returns false for requests it does not know and for an interface number it cannot read or that
// is 32 or more; everything else is completed here.
bool UsbfsEmulator::State::handle(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
            // Tells libusb that URBs may be of any length and may still be reaped after a
            // disconnect.
            const guint32 value = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            std::memcpy(caps->data, &value, sizeof value);
            g_object_unref(caps);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE: {
            unsigned number = 0;
            if (!interfaceArg(arg, number)) return false;
            std::lock_guard lock(mutex);
            const bool claim = request == USBDEVFS_CLAIMINTERFACE;
            if (claim && number == kHidInterface && hidBound) {
                umockdev_ioctl_client_complete(client, -1, EBUSY);  // the HID driver has it
                return true;
            }
            // Claiming twice, or releasing an interface that was never claimed, still succeeds;
            // only the bit changes.
            claimed = claim ? claimed | (1u << number) : claimed & ~(1u << number);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_GETDRIVER:
            getDriver(client, arg);
            return true;
        case USBDEVFS_IOCTL:
            driverIoctl(client, arg);
            return true;
        // These succeed without any effect, because no endpoint here ever stalls.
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

// The bound of 32 keeps the later shifts of 1u within the width of the claimed mask.
bool UsbfsEmulator::State::interfaceArg(UMockdevIoctlData* arg, unsigned& number) {
    UMockdevIoctlData* value = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned), nullptr);
    if (value == nullptr) return false;
    std::memcpy(&number, value->data, sizeof number);
    g_object_unref(value);
    return number < 32;
}

// The name of the driver holding an interface: "usbhid", "usbfs" once claimed, or none.
void UsbfsEmulator::State::getDriver(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
    auto* query = reinterpret_cast<usbdevfs_getdriver*>(data->data);
    std::lock_guard lock(mutex);
    const char* driver = nullptr;
    if (query->interface == kHidInterface && hidBound) driver = "usbhid";
    // For interface 1 the two cases cannot both hold: a claim needs the HID driver detached, and
    // CONNECT is refused while the interface is claimed.
    if (query->interface < 32 && (claimed & (1u << query->interface)) != 0) driver = "usbfs";
    if (driver != nullptr) std::snprintf(query->driver, sizeof query->driver, "%s", driver);
    g_object_unref(data);
    // An interface held by no driver fails with ENODATA, as with interface 0 here.
    umockdev_ioctl_client_complete(client, driver != nullptr ? 0 : -1, driver != nullptr ? 0 : ENODATA);
}

// USBDEVFS_DISCONNECT lets the kernel driver go, USBDEVFS_CONNECT binds it again.
void UsbfsEmulator::State::driverIoctl(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ioctl), nullptr);
    const usbdevfs_ioctl command = *reinterpret_cast<const usbdevfs_ioctl*>(data->data);
    g_object_unref(data);
    std::lock_guard lock(mutex);
    int error = 0;
    // Only interface 1 has a driver, so DISCONNECT elsewhere finds nothing to release (ENODATA)
    // and CONNECT has nothing to bind (EINVAL).
    if (command.ifno != static_cast<int>(kHidInterface)) {
        error = command.ioctl_code == USBDEVFS_DISCONNECT ? ENODATA : EINVAL;  // no driver for it
    } else if (command.ioctl_code == USBDEVFS_DISCONNECT) {
        if (hidBound)
            setHidBound(false);
        else
            error = ENODATA;
    } else if (command.ioctl_code == USBDEVFS_CONNECT) {
        // Reattaching is refused while usbfs holds the interface; the caller must release it
        // first.
        if (hidBound || (claimed & (1u << kHidInterface)) != 0)
            error = EBUSY;
        else
            setHidBound(true);
    } else {
        error = ENOTTY;
    }
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
}

// Runs once in the constructor, before the kernel thread starts, and again on that thread after
// each reattach; it records both paths for the later removal and for unplug.
void UsbfsEmulator::State::addHidDevice() {
    const std::string interface = std::string(kDevicePath) + "/1-1:1.1";
    gchar* hid = umockdev_testbed_add_device(testbed, "hid", "0003:03EB:212C.0001", interface.c_str(),
                                             nullptr, "HID_ID", "0003:000003EB:0000212C", nullptr);
    hidPath = hid;
    g_free(hid);
    std::vector<guint8> descriptor(std::begin(kReportDescriptor), std::end(kReportDescriptor));
    umockdev_testbed_set_attribute_binary(testbed, hidPath.c_str(), "report_descriptor", descriptor.data(),
                                          static_cast<gssize>(descriptor.size()));
    // Without a device node: nothing opens it here.
    gchar* hidraw =
        umockdev_testbed_add_device(testbed, "hidraw", "hidraw0", hidPath.c_str(), nullptr, nullptr);
    hidrawPath = hidraw;
    g_free(hidraw);
}

// The hidraw node goes with the driver and comes back with it, each time with its uevent.
void UsbfsEmulator::State::setHidBound(bool bound) {
    // The flag changes at once under the caller's lock, so the next ioctl sees the new state,
    // while the sysfs entries and uevents follow later on the kernel thread.
    hidBound = bound;
    inKernel([this, bound] {
        if (bound) {
            addHidDevice();  // umockdev raises "add" for a device it adds
        } else {
            // The uevent goes out while the node still exists, so listeners can still resolve its
            // path.
            umockdev_testbed_uevent(testbed, hidrawPath.c_str(), "remove");
            umockdev_testbed_remove_device(testbed,
                                           hidrawPath.c_str());  // first: its class link goes with it
            umockdev_testbed_remove_device(testbed, hidPath.c_str());
        }
    });
}

// The lock is released before the notify, so the woken thread does not block on it again straight
// away.
void UsbfsEmulator::State::inKernel(std::function<void()> job) {
    {
        std::lock_guard lock(kernelMutex);
        kernelJobs.push_back(std::move(job));
    }
    kernelWake.notify_one();
}

// Jobs run one at a time in the order they were queued. On stop the loop drains what is left and
// returns only when the queue is empty, so removals queued earlier still reach the testbed.
void UsbfsEmulator::State::runKernel() {
    std::unique_lock lock(kernelMutex);
    for (;;) {
        kernelWake.wait(lock, [this] { return kernelStop || !kernelJobs.empty(); });
        if (kernelJobs.empty()) return;  // stopping, and nothing left to do
        std::function<void()> job = std::move(kernelJobs.front());
        kernelJobs.pop_front();
        // Unlocking during the job lets inKernel queue more work without waiting for it to finish.
        lock.unlock();
        job();
        lock.lock();
    }
}

// GET_DESCRIPTOR for the device and string descriptors; strings in UTF-16LE.
std::vector<std::uint8_t> UsbfsEmulator::State::controlAnswer(const std::uint8_t* setup) const {
    const int type = setup[3];
    const int index = setup[2];
    // Only a standard device-to-host GET_DESCRIPTOR request gets an answer; the descriptor type is
    // the high byte of wValue and the index is its low byte.
    if (setup[0] != 0x80 || setup[1] != 6) return {};
    if (type == 1) {
        const auto d = controller->deviceDescriptor();
        return {d.begin(), d.end()};
    }
    if (type != 3) return {};
    // Index 0 gives the list of language IDs, with a single entry.
    if (index == 0) return {4, 3, 0x09, 0x04};
    const std::string text = controller->stringDescriptor(static_cast<std::uint8_t>(index));
    // For the text "AB" this gives {6, 3, 'A', 0, 'B', 0}: a length byte of 2 + 2 × 2, the type,
    // and each char followed by a zero byte.
    std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (char c : text) answer.insert(answer.end(), {static_cast<std::uint8_t>(c), 0});
    return answer;
}

// Each URB is accepted and the ioctl completes at once; the result reaches the client only through
// a later reap. The one exception is a missing device or an unknown endpoint, which fail straight
// away.
void UsbfsEmulator::State::submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    // Resolving the buffer makes umockdev carry its bytes between the client and this handler
    // together with the URB.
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
        // The buffer begins with the 8-byte setup packet, and wLength is its little-endian bytes 6
        // and 7. For example, an 18-byte device descriptor asked for with wLength 64 in a 72-byte
        // buffer gives 18, but with wLength 8 it gives 8.
        const int wanted = bytes[6] | (bytes[7] << 8);
        const int length = std::min({static_cast<int>(answer.size()), wanted, urb->buffer_length - 8});
        std::copy_n(answer.begin(), length, bytes + 8);
        urb->actual_length = length;
        // An empty answer makes the URB end with -EPIPE, the status of a stalled control request.
        urb->status = answer.empty() ? -EPIPE : 0;
        done.push_back({client, urbData});
    } else if (urb->endpoint == sim::kControllerOutEndpoint) {
        // The whole buffer is passed on, and the URB counts as fully sent.
        controller->receiveOut(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(urb->buffer_length)));
        ++outReports;
        urb->actual_length = urb->buffer_length;
        urb->status = 0;
        done.push_back({client, urbData});
    } else if (urb->endpoint == sim::kControllerInEndpoint) {
        // IN URBs stay pending with no status until a reap finds a report for them, or finds the
        // device gone.
        pendingIn.push_back({client, urbData});
    } else {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Both reap requests take this path. The order is cancelled URBs first, then completed ones, then
// pending IN URBs, each taking the oldest URB of this client. When none is ready, the call fails
// with EAGAIN, or with ENODEV once the device is gone.
void UsbfsEmulator::State::reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    std::lock_guard lock(mutex);
    UMockdevIoctlData* urbData = take(discarded, client);
    if (urbData != nullptr) reinterpret_cast<usbdevfs_urb*>(urbData->data)->status = -ENOENT;
    if (urbData == nullptr) urbData = take(done, client);
    if (urbData == nullptr) urbData = takeIn(client);
    if (urbData == nullptr) {
        umockdev_ioctl_client_complete(client, -1, controller->present() ? EAGAIN : ENODEV);
        return;
    }
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
    // The client's pointer argument receives the URB's address in the client process, as usbfs
    // returns it.
    umockdev_ioctl_data_set_ptr(pointer, 0, urbData);
    g_object_unref(pointer);
    // Drops the queue's reference now that the URB has left every queue.
    g_object_unref(urbData);
    umockdev_ioctl_client_complete(client, 0, 0);
}

// The client's oldest IN URB, filled with the next report of the device (or failed when it is
// gone); null while the device has nothing to send.
UMockdevIoctlData* UsbfsEmulator::State::takeIn(UMockdevIoctlClient* client) {
    // Only the client's oldest pending IN URB is tried, so reports reach a client's IN URBs in the
    // order they were submitted.
    const auto in = std::find_if(pendingIn.begin(), pendingIn.end(),
                                 [client](const Urb& u) { return u.client == client; });
    if (in == pendingIn.end()) return nullptr;
    UMockdevIoctlData* data = in->data;
    auto* urb = reinterpret_cast<usbdevfs_urb*>(data->data);
    if (!controller->present()) {
        urb->status = -ENODEV;
    } else if (auto report = controller->inEndpoint().tryTake();
               report.outcome == sim::UsbInEndpoint::Outcome::Report) {
        // A report longer than the buffer is cut to the buffer length.
        const int length = std::min(urb->buffer_length, static_cast<int>(report.report.size()));
        std::copy_n(report.report.begin(), length, static_cast<std::uint8_t*>(urb->buffer));
        urb->actual_length = length;
        urb->status = 0;
    } else {
        // Any other outcome leaves the URB pending for a later reap.
        return nullptr;
    }
    pendingIn.erase(in);
    return data;
}

// The search is by client only, so each open file's URBs come out first in, first out.
UMockdevIoctlData* UsbfsEmulator::State::take(std::deque<Urb>& urbs, UMockdevIoctlClient* client) {
    const auto it =
        std::find_if(urbs.begin(), urbs.end(), [client](const Urb& u) { return u.client == client; });
    if (it == urbs.end()) return nullptr;
    UMockdevIoctlData* data = it->data;
    urbs.erase(it);
    return data;
}

void UsbfsEmulator::State::discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    std::lock_guard lock(mutex);
    // The argument is the URB pointer as the client knows it, compared with the address each
    // pending URB had in the client process.
    const auto address = reinterpret_cast<gulong>(*reinterpret_cast<void**>(arg->data));
    auto it = std::find_if(pendingIn.begin(), pendingIn.end(), [address, client](const Urb& u) {
        return u.client == client && u.data->client_addr == address;
    });
    // Only IN URBs that are still pending can be discarded; a URB that has already completed is
    // refused with EINVAL.
    if (it == pendingIn.end()) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    // The URB keeps its reference and moves queues, so the next reap returns it with -ENOENT.
    discarded.push_back(*it);
    pendingIn.erase(it);
    umockdev_ioctl_client_complete(client, 0, 0);
}

UsbfsEmulator::UsbfsEmulator(std::shared_ptr<sim::VirtualController> controller) : state_(std::make_unique<State>()) {
    state_->controller = std::move(controller);
    state_->testbed = umockdev_testbed_new();
    state_->handler = umockdev_ioctl_base_new();
    g_signal_connect(state_->handler, "handle-ioctl", G_CALLBACK(HandleIoctl), state_.get());
    // The handler is attached to the node before the device record is added.
    if (!umockdev_testbed_attach_ioctl(state_->testbed, kDeviceNode, state_->handler, nullptr)) {
        throw std::runtime_error("umockdev: cannot attach the usbfs handler");
    }
    const std::string device =
        std::string(
            "P: /devices/pci0000:00/usb1/1-1\n"
            "N: bus/usb/001/002\n"
            "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
            "E: BUSNUM=001\nE: DEVNUM=002\nE: DEVNAME=/dev/bus/usb/001/002\n"
            "E: ID_VENDOR_ID=03eb\nE: ID_MODEL_ID=212c\n"
            "A: busnum=1\\n\nA: devnum=2\\n\nA: bConfigurationValue=1\\n\nA: speed=12\\n\n"
            "A: idVendor=03eb\\n\nA: idProduct=212c\\n\nA: bNumInterfaces= 2\\n\n"
            "H: descriptors=") +
        DescriptorsHex(state_->controller->deviceDescriptor()) + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(state_->testbed, device.c_str(), &error)) {
        const std::string message = error != nullptr ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("umockdev: cannot add the controller: " + message);
    }
    const struct {
        const char* name;
        const char* number;
        const char* interfaceClass;
        const char* driver;
    } interfaces[] = {{"1-1:1.0", "00", "ff", nullptr}, {"1-1:1.1", "01", "03", "usbhid"}};
    for (const auto& interface : interfaces) {
        // The attribute pairs end at the first nullptr and the property pairs at the next one. For
        // interface 0 the nullptr in place of "DRIVER" ends the properties early, so it gets no
        // DRIVER property.
        g_free(umockdev_testbed_add_device(state_->testbed, "usb", interface.name, kDevicePath,
                                           "bInterfaceNumber", interface.number, "bInterfaceClass",
                                           interface.interfaceClass, nullptr, "DEVTYPE", "usb_interface",
                                           interface.driver ? "DRIVER" : nullptr, interface.driver, nullptr));
    }
    state_->addHidDevice();
    // Started last, so the constructor's addHidDevice call cannot overlap any queued job.
    state_->kernel = std::thread([state = state_.get()] { state->runKernel(); });
}

// The kernel thread is stopped first, so the jobs it drains still find the testbed. Only after
// that are the URB references and then the testbed released.
UsbfsEmulator::~UsbfsEmulator() {
    {
        std::lock_guard lock(state_->kernelMutex);
        state_->kernelStop = true;
    }
    state_->kernelWake.notify_one();
    state_->kernel.join();
    {
        std::lock_guard lock(state_->mutex);
        for (auto* urbs : {&state_->done, &state_->pendingIn, &state_->discarded}) {
            for (const State::Urb& urb : *urbs) g_object_unref(urb.data);
        }
    }
    g_clear_object(&state_->handler);
    g_clear_object(&state_->testbed);
}

// Reports the flag, which changes before the matching sysfs change has run on the kernel thread.
bool UsbfsEmulator::hidDriverBound() const {
    std::lock_guard lock(state_->mutex);
    return state_->hidBound;
}

// After this call submits fail with ENODEV, reaps with nothing queued fail with ENODEV, and a
// reaped pending IN URB ends with -ENODEV. Only uevents are sent; the sysfs entries themselves
// stay.
void UsbfsEmulator::unplug() {
    std::lock_guard lock(state_->mutex);
    state_->controller->setPresent(false);
    // hidBound is copied at call time, so the hidraw "remove" uevent goes out only when the driver
    // held interface 1 at the moment of unplugging.
    state_->inKernel([state = state_.get(), hidBound = state_->hidBound] {
        if (hidBound) umockdev_testbed_uevent(state->testbed, state->hidrawPath.c_str(), "remove");
        for (const char* interface : {"/1-1:1.0", "/1-1:1.1"}) {
            umockdev_testbed_uevent(state->testbed, (std::string(kDevicePath) + interface).c_str(), "remove");
        }
        umockdev_testbed_uevent(state->testbed, kDevicePath, "remove");
    });
}

int UsbfsEmulator::outReports() const {
    std::lock_guard lock(state_->mutex);
    return state_->outReports;
}

}  // namespace zx::test
