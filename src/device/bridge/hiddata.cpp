/*
 * Finds the bridge by its IDs and descriptor strings, then moves single reports over the opened
 * handle. openDevice walks the backend's enumeration and keeps the first interface that matches
 * and opens. writeReport and readReport then work on that handle, and readReport leaves its data
 * in a receive buffer that lastReport() exposes. discardPendingInput empties the input queue
 * between exchanges, and every I/O call returns kNotLinked while no handle is held.
 */
#include "device/bridge/hiddata.h"

#include <algorithm>
#include <string>

#include "device/bridge/BridgeProtocol.h"

namespace zx {
namespace {

// Each code unit below 256 becomes the byte of the same value, every other one "?".
std::string narrow(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    for (wchar_t unit : text) {
        const auto value = static_cast<std::uint32_t>(unit);
        result.push_back(value < 256 ? static_cast<char>(value) : '?');
    }
    return result;
}

// A string the backend could not read (no value) never matches.
bool stringMatches(const std::optional<std::wstring>& actual, std::string_view expected) {
    return actual && narrow(*actual) == expected;
}

}  // namespace

hiddata::hiddata(std::shared_ptr<HidBackend> backend) : backend_(std::move(backend)) {}

hiddata::~hiddata() = default;

bool hiddata::openDevice(std::uint16_t vendorId, std::uint16_t productId, std::string_view manufacturer,
                         std::string_view product) {
    closeDevice();
    for (const HidDeviceInfo& info : backend_->enumerate(vendorId, productId)) {
        // The IDs are checked again on each entry instead of relying on the enumeration's own
        // filter.
        if (info.vendorId != vendorId || info.productId != productId) continue;
        if (!stringMatches(info.manufacturer, manufacturer) || !stringMatches(info.product, product))
            continue;
        device_ = backend_->open(info.path);
        if (device_) return true;  // only the first match is used
    }
    return false;
}

void hiddata::closeDevice() {
    device_.reset();
    lastReport_ = nullptr;
}

int hiddata::writeReport(const HidReport& report) {
    if (!device_) return bridge::result::kNotLinked;
    // A partial write counts as an I/O error: only a byte count equal to the report's size is
    // success.
    return device_->write(report) == static_cast<int>(report.size()) ? bridge::result::kOk
                                                                     : bridge::result::kIoError;
}

int hiddata::readReport(std::chrono::milliseconds timeout) {
    if (!device_) return bridge::result::kNotLinked;
    HidReport report{};
    const int count = device_->read(report, timeout);
    if (count < 0) return bridge::result::kIoError;
    // A read that returns nothing within the time-out leaves the receive buffer and lastReport()
    // as they were.
    if (count == 0) return bridge::result::kTimeout;
    std::copy(report.begin(), report.end(), receiveBuffer_.begin());
    lastReport_ = receiveBuffer_.data();
    return bridge::result::kOk;
}

void hiddata::discardPendingInput() {
    if (!device_) return;
    // Bounded: a device that keeps sending cannot hold the caller here.
    constexpr int kMaxStale = 64;
    HidReport report{};
    // With a zero time-out each read returns at once, so the loop ends at the first empty read or
    // after 64 reports.
    for (int i = 0; i < kMaxStale && device_->read(report, std::chrono::milliseconds{0}) > 0; ++i) {
    }
}

}  // namespace zx
