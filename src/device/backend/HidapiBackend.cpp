/*
 * Implements HidBackend over hidapi. enumerate copies hidapi's linked device list into
 * HidDeviceInfo values and frees the list. open wraps a hid_device in an HidapiDevice, which
 * closes it when destroyed. read shifts the payload so that read and written reports share one
 * layout.
 */
#include "device/backend/HidapiBackend.h"

#include <hidapi.h>

namespace zx {
namespace {

// A null string becomes nullopt, which keeps "could not be read" apart from an empty name.
std::optional<std::wstring> copyString(const wchar_t* text) {
    if (text == nullptr) return std::nullopt;
    return std::wstring(text);
}

class HidapiDevice : public HidDevice {
  public:
    explicit HidapiDevice(hid_device* device) : device_(device) {}
    ~HidapiDevice() override { hid_close(device_); }
    // Each HidapiDevice owns its handle, and copying is deleted so hid_close runs exactly once.
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    // All 65 bytes are written, report ID byte included.
    int write(const HidReport& report) override { return hid_write(device_, report.data(), report.size()); }

    int read(HidReport& report, std::chrono::milliseconds timeout) override {
        // The bridge uses no numbered reports: hidraw delivers the bare payload, so the report
        // ID is put back in front to give the same layout as a written report.
        const int count = hid_read_timeout(device_, report.data() + 1, report.size() - 1,
                                           static_cast<int>(timeout.count()));
        // A time-out (0) and a failure (negative) are passed on unchanged. 64 payload bytes come
        // back as 65, the ID byte being counted.
        if (count <= 0) return count;
        report[0] = 0;
        return count + 1;
    }

  private:
    hid_device* device_;
};

}  // namespace

HidapiBackend::HidapiBackend() {
    // hidapi is initialised before any enumerate or open call on this backend.
    hid_init();
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidDeviceInfo> result;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (const hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
        // A null path is stored as an empty string.
        result.push_back(HidDeviceInfo{entry->path != nullptr ? entry->path : "", entry->vendor_id,
                                       entry->product_id, copyString(entry->manufacturer_string),
                                       copyString(entry->product_string)});
    }
    // Every field has already been copied, so the returned entries outlive the freed list.
    hid_free_enumeration(list);
    return result;
}

std::unique_ptr<HidDevice> HidapiBackend::open(const std::string& path) {
    hid_device* device = hid_open_path(path.c_str());
    if (device == nullptr) return nullptr;
    return std::make_unique<HidapiDevice>(device);
}

}  // namespace zx
