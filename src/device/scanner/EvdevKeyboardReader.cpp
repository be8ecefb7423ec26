#include "device/scanner/EvdevKeyboardReader.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "device/scanner/XkbKeyTranslator.h"

namespace zx {

namespace {

// An input device node the reader looks at: /dev/input/eventN.
bool IsEventNode(const char* node) {
    return node != nullptr && std::strncmp(node, "/dev/input/event", 16) == 0;
}

// A keyboard has an ENTER and digit keys: that covers scanners with the smallest key sets.
bool IsKeyboard(libevdev* device) {
    return libevdev_has_event_code(device, EV_KEY, KEY_ENTER) &&
           libevdev_has_event_code(device, EV_KEY, KEY_1) && libevdev_has_event_code(device, EV_KEY, KEY_0);
}

struct OpenDevice {
    int fd = -1;
    libevdev* evdev = nullptr;
    std::unique_ptr<XkbKeyTranslator> keys;
};

}  // namespace

// The devices being read, by node; lives on the reader's thread only.
class EvdevKeyboardReader::Devices {
  public:
    Devices(std::string layout, KeyboardScannerListener& listener)
        : layout_(std::move(layout)), listener_(listener) {}
    ~Devices() {
        for (auto& [node, device] : open_) Close(device);
    }

    // Opens `node` if it is a keyboard not read yet. Returns false when it could not be opened
    // for lack of permission.
    bool Add(const std::string& node) {
        if (open_.contains(node)) return true;
        const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return errno != EACCES && errno != EPERM;
        OpenDevice device{fd, nullptr, nullptr};
        if (libevdev_new_from_fd(fd, &device.evdev) != 0 || !IsKeyboard(device.evdev)) {
            Close(device);
            return true;
        }
        try {
            device.keys = std::make_unique<XkbKeyTranslator>(layout_);
        } catch (const std::exception& e) {
            Close(device);
            listener_.OnKeyboardUnreadable(e.what());
            return true;
        }
        device.keys->SetLocks(libevdev_get_event_value(device.evdev, EV_LED, LED_NUML) != 0,
                              libevdev_get_event_value(device.evdev, EV_LED, LED_CAPSL) != 0);
        open_.emplace(node, std::move(device));
        return true;
    }

    void Remove(const std::string& node) {
        const auto found = open_.find(node);
        if (found == open_.end()) return;
        Close(found->second);
        open_.erase(found);
    }

    bool Empty() const { return open_.empty(); }

    void AppendPollEntries(std::vector<pollfd>& entries, std::vector<std::string>& nodes) const {
        for (const auto& [node, device] : open_) {
            entries.push_back({device.fd, POLLIN, 0});
            nodes.push_back(node);
        }
    }

    // Reads what the device has; a device that went away is dropped.
    void Read(const std::string& node) {
        const auto found = open_.find(node);
        if (found == open_.end()) return;
        OpenDevice& device = found->second;
        input_event event{};
        unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
        for (;;) {
            const int result = libevdev_next_event(device.evdev, flag, &event);
            if (result == LIBEVDEV_READ_STATUS_SYNC) {
                flag = LIBEVDEV_READ_FLAG_SYNC;  // events dropped by the kernel: catch up quietly
                continue;
            }
            if (result == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
                flag = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            if (result == -EAGAIN) return;
            if (result < 0) {
                Remove(node);
                return;
            }
            if (event.type != EV_KEY) continue;
            if (event.value == 0) {
                device.keys->KeyUp(event.code);
            } else if (flag == LIBEVDEV_READ_FLAG_NORMAL) {
                // 1: pressed, 2: held down (repeats count as key-downs)
                listener_.OnScannerKey(device.keys->KeyDown(event.code, event.value == 2));
            }
        }
    }

  private:
    static void Close(OpenDevice& device) {
        if (device.evdev != nullptr) libevdev_free(device.evdev);
        if (device.fd >= 0) ::close(device.fd);
        device = {};
    }

    std::string layout_;
    KeyboardScannerListener& listener_;
    std::map<std::string, OpenDevice> open_;
};

EvdevKeyboardReader::~EvdevKeyboardReader() {
    Stop();
}

void EvdevKeyboardReader::Start(KeyboardScannerListener& listener, const std::string& layout) {
    if (thread_.joinable()) return;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    thread_ = std::thread([this, &listener, layout] { Run(listener, layout); });
}

void EvdevKeyboardReader::Stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
}

void EvdevKeyboardReader::Run(KeyboardScannerListener& listener, const std::string& layout) {
    udev* context = udev_new();
    if (context == nullptr) return;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor != nullptr) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "input", nullptr);
        if (udev_monitor_enable_receiving(monitor) < 0) monitor = udev_monitor_unref(monitor);
    }
    Devices devices(layout, listener);
    bool toldUnreadable = false;
    // Tells the listener when keyboards exist and none could be opened; once until one opens.
    const auto judge = [&](bool anyRefused) {
        if (!devices.Empty()) {
            toldUnreadable = false;
        } else if (anyRefused && !toldUnreadable) {
            toldUnreadable = true;
            listener.OnKeyboardUnreadable(kUnreadableMessage);
        }
    };

    bool anyRefused = false;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (device == nullptr) continue;
        const char* node = udev_device_get_devnode(device);
        if (IsEventNode(node) && !devices.Add(node)) anyRefused = true;
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    judge(anyRefused);

    for (;;) {
        std::vector<pollfd> entries{{wakeFd_, POLLIN, 0}};
        std::vector<std::string> nodes;
        if (monitor != nullptr) entries.push_back({udev_monitor_get_fd(monitor), POLLIN, 0});
        const std::size_t firstDevice = entries.size();
        devices.AppendPollEntries(entries, nodes);
        if (::poll(entries.data(), entries.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (entries[0].revents != 0) break;
        if (monitor != nullptr && (entries[1].revents & POLLIN) != 0) {
            if (udev_device* device = udev_monitor_receive_device(monitor)) {
                const char* node = udev_device_get_devnode(device);
                const char* action = udev_device_get_action(device);
                if (IsEventNode(node) && action != nullptr) {
                    if (std::strcmp(action, "remove") == 0) {
                        devices.Remove(node);
                    } else {
                        judge(!devices.Add(node));
                    }
                }
                udev_device_unref(device);
            }
        }
        for (std::size_t i = firstDevice; i < entries.size(); ++i) {
            if ((entries[i].revents & POLLIN) != 0) {
                devices.Read(nodes[i - firstDevice]);
            } else if (entries[i].revents != 0) {
                devices.Remove(nodes[i - firstDevice]);  // POLLERR / POLLHUP: unplugged
            }
        }
    }
    if (monitor != nullptr) udev_monitor_unref(monitor);
    udev_unref(context);
}

}  // namespace zx
