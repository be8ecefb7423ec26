/*
 * Builds a umockdev test bed in which each added keyboard is a sysfs input device with an event
 * child carrying udev keyboard properties, plus an empty file under the bed's root standing in for
 * its /dev/input node. AddKeyboard attaches a handler to that node whose handle-ioctl and
 * handle-read signals reach OnIoctl and OnRead, with that keyboard's Node as their data. Key
 * appends events to the Node's queue under its mutex, and OnRead drains them for the reader.
 * OnIoctl answers the evdev queries from fixed data through Answer. Announce sends the add or
 * remove uevent that udev monitors pick up; Key needs an index that AddKeyboard has already set
 * up.
 */
#include "EvdevTestbed.h"

#include <linux/input.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zx::test {
namespace {

// One event node: the events typed and not read yet. Handlers run on umockdev's worker thread.
struct Node {
    std::mutex mutex;
    std::deque<input_event> events;
};

// Sets a bit in a little-endian bit array; bit 11 goes to byte 1 as 0x08. Bits past the end are
// dropped, so a short buffer gets a cut-off set.
void SetBit(std::vector<unsigned char>& bits, unsigned bit) {
    if (bit / 8 < bits.size()) bits[bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
}

// The answer to an EVIOCG* request of `length` bytes; none for requests a keyboard refuses.
std::optional<std::vector<unsigned char>> Answer(unsigned nr, std::size_t length) {
    std::vector<unsigned char> bytes(length, 0);
    if (nr == 0x20) {  // EVIOCGBIT(0): event types
        for (unsigned type : {EV_SYN, EV_KEY, EV_LED}) SetBit(bytes, type);
    } else if (nr == 0x20 + EV_KEY) {
        // Marks every key code from KEY_ESC through KEY_KPDOT.
        for (unsigned code = KEY_ESC; code <= KEY_KPDOT; ++code) SetBit(bytes, code);
    } else if (nr == 0x20 + EV_LED) {
        SetBit(bytes, LED_NUML);
        SetBit(bytes, LED_CAPSL);
    } else if (nr == 0x06) {  // EVIOCGNAME
        const std::string name = "Virtual Scanner Keyboard";
        // Copies at most length - 1 bytes, so the zero already in place ends the string. A
        // zero-length buffer gets nothing.
        std::copy_n(name.begin(), std::min(name.size(), length > 0 ? length - 1 : 0), bytes.begin());
    } else if (nr == 0x07 || nr == 0x08) {  // EVIOCGPHYS, EVIOCGUNIQ: none
        return std::nullopt;
    }
    // Other bit sets, key, LED and switch states: all zero.
    return bytes;
}

gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    // Only evdev requests, of type 'E', are served; any other ioctl fails with ENOTTY.
    if (_IOC_TYPE(request) != 'E') {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
    GError* error = nullptr;
    // Writes `size` bytes into the caller's buffer and completes with `result`. If umockdev cannot
    // resolve that buffer, the call fails with EFAULT.
    const auto reply = [&](const void* data, std::size_t size, glong result) {
        UMockdevIoctlData* target = umockdev_ioctl_data_resolve(argument, 0, size, &error);
        if (target == nullptr) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        umockdev_ioctl_data_update(target, 0, const_cast<guint8*>(static_cast<const guint8*>(data)),
                                   static_cast<gint>(size));
        umockdev_ioctl_client_complete(client, result, 0);
    };
    if (request == EVIOCGVERSION) {
        const int version = EV_VERSION;
        reply(&version, sizeof version, 0);
        return TRUE;
    }
    if (request == EVIOCGID) {
        // Every keyboard reports the same bus type, vendor, product and version.
        const input_id id{BUS_USB, 0x1234, 0x5678, 0x0100};
        reply(&id, sizeof id, 0);
        return TRUE;
    }
    if (_IOC_DIR(request) == _IOC_READ) {
        const std::size_t length = _IOC_SIZE(request);
        if (const auto bytes = Answer(_IOC_NR(request), length)) {
            // Read requests complete with the number of bytes written. Requests that Answer
            // refuses fail with ENOENT.
            reply(bytes->data(), bytes->size(), static_cast<glong>(bytes->size()));
        } else {
            umockdev_ioctl_client_complete(client, -1, ENOENT);
        }
        return TRUE;
    }
    // Any other request, such as one that writes, fails with EINVAL.
    umockdev_ioctl_client_complete(client, -1, EINVAL);
    return TRUE;
}

gboolean OnRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    Node& node = *static_cast<Node*>(data);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    std::vector<input_event> batch;
    {
        std::lock_guard lock(node.mutex);
        // Only whole events are handed out. With three events queued and room for two, the read
        // returns two and leaves one; a buffer smaller than one event gets EAGAIN.
        const std::size_t room = static_cast<std::size_t>(argument->data_len) / sizeof(input_event);
        while (!node.events.empty() && batch.size() < room) {
            batch.push_back(node.events.front());
            node.events.pop_front();
        }
    }
    if (batch.empty()) {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return TRUE;
    }
    // The lock covers only the moves out of the queue, so Key can keep queueing while the data is
    // copied out.
    const auto size = static_cast<gint>(batch.size() * sizeof(input_event));
    umockdev_ioctl_data_update(argument, 0, reinterpret_cast<guint8*>(batch.data()), size);
    umockdev_ioctl_client_complete(client, size, 0);
    return TRUE;
}

}  // namespace

// Holds the bed, one Node per keyboard index, and the handlers. Each Node sits behind a
// unique_ptr, so the address given to the signals stays put as the map grows.
struct EvdevTestbed::Impl {
    UMockdevTestbed* testbed = nullptr;
    std::map<int, std::unique_ptr<Node>> nodes;
    std::vector<UMockdevIoctlBase*> handlers;
};

EvdevTestbed::EvdevTestbed() : impl_(std::make_unique<Impl>()) {
    impl_->testbed = umockdev_testbed_new();
    if (impl_->testbed == nullptr) throw std::runtime_error("cannot create the umockdev test bed");
}

EvdevTestbed::~EvdevTestbed() {
    g_object_unref(impl_->testbed);
    for (UMockdevIoctlBase* handler : impl_->handlers) g_object_unref(handler);
}

std::string EvdevTestbed::AddKeyboard(int index) {
    const std::string number = std::to_string(index);
    gchar* input = umockdev_testbed_add_device(impl_->testbed, "input", ("input" + number).c_str(), nullptr,
                                               "name", "Virtual Scanner Keyboard", nullptr, "ID_INPUT", "1",
                                               "ID_INPUT_KEYBOARD", "1", nullptr);
    const std::string node = "/dev/input/event" + number;
    // Major 13 with minor 64 plus the index, the numbering Linux uses for event nodes.
    const std::string devNumber = "13:" + std::to_string(64 + index);
    gchar* event = umockdev_testbed_add_device(impl_->testbed, "input", ("event" + number).c_str(), input,
                                               "dev", devNumber.c_str(), nullptr, "DEVNAME", node.c_str(),
                                               "ID_INPUT", "1", "ID_INPUT_KEYBOARD", "1", nullptr);
    // The node itself: a plain file, which poll() always finds readable, so a read goes
    // straight to the handler.
    gchar* root = umockdev_testbed_get_root_dir(impl_->testbed);
    std::filesystem::create_directories(std::string(root) + "/dev/input");
    std::ofstream(std::string(root) + node).flush();
    g_free(root);

    // The Node exists before the handler is attached, so no signal can arrive without its data.
    auto& slot = impl_->nodes[index];
    slot = std::make_unique<Node>();
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(OnIoctl), slot.get());
    g_signal_connect(handler, "handle-read", G_CALLBACK(OnRead), slot.get());
    impl_->handlers.push_back(handler);
    GError* error = nullptr;
    const bool attached = umockdev_testbed_attach_ioctl(impl_->testbed, node.c_str(), handler, &error);
    // The message is copied before the error is freed, and all strings are freed before a possible
    // throw.
    const std::string message = error != nullptr ? error->message : "";
    g_clear_error(&error);
    // The sysfs path of the event child, which Announce expects.
    const std::string path = event;
    g_free(input);
    g_free(event);
    if (!attached) throw std::runtime_error("cannot attach the evdev handler: " + message);
    return path;
}

void EvdevTestbed::Announce(const std::string& sysfsPath, bool added) {
    umockdev_testbed_uevent(impl_->testbed, sysfsPath.c_str(), added ? "add" : "remove");
}

void EvdevTestbed::Key(int index, unsigned code, int value) {
    // at() throws std::out_of_range for an index that was never added.
    Node& node = *impl_->nodes.at(index);
    // Both events go in under one lock, so a read never sees the key without its SYN_REPORT.
    std::lock_guard lock(node.mutex);
    input_event key{};
    key.type = EV_KEY;
    key.code = static_cast<__u16>(code);
    key.value = value;
    input_event sync{};
    sync.type = EV_SYN;
    sync.code = SYN_REPORT;
    node.events.push_back(key);
    node.events.push_back(sync);
}

}  // namespace zx::test
