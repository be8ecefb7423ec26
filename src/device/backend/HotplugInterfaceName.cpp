/*
 * Builds the names a hot-plugged device is reported under from its udev facts. The collection
 * count that decides the COL parts comes from CountTopLevelCollections, which walks the HID report
 * descriptor item by item.
 */
#include "device/backend/HotplugInterfaceName.h"

#include <cstdio>

namespace zx {

namespace {

// Zero-padded upper-case hex of the low 16 bits: (0x1A2, 4) gives "01A2" and (3, 2) gives "03".
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value & 0xFFFFu);
    return text;
}

// Only ASCII letters are changed; every other byte is kept.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::uint8_t kCollectionTag = 0xA0;     // main item Collection, size bits masked
constexpr std::uint8_t kEndCollectionTag = 0xC0;  // main item End Collection

}  // namespace

std::vector<std::string> HotplugInterfaceNames(const HotplugDeviceFacts& facts) {
    std::string base = "VID_" + Hex(facts.vendorId, 4) + "&PID_" + Hex(facts.productId, 4);
    // The MI part is added only when the device has several interfaces and the interface number is
    // known.
    const bool composite = facts.interfaceCount > 1 && facts.interfaceNumber >= 0;
    if (facts.kind == HotplugDeviceFacts::Kind::UsbInterface) {
        // A USB interface always carries MI; without a known interface number it gets no name at
        // all.
        if (facts.interfaceNumber < 0) return {};
        return {Upper("USB#" + base + "&MI_" + Hex(static_cast<unsigned>(facts.interfaceNumber), 2) + "#" + facts.node)};
    }
    if (composite) base += "&MI_" + Hex(static_cast<unsigned>(facts.interfaceNumber), 2);
    const std::string instance = "#" + facts.node;
    // A count of 1 or less, zero included, gives one name without a COL part. A count of 3 gives
    // COL01, COL02 and COL03.
    if (facts.collectionCount <= 1) return {Upper("HID#" + base + instance)};
    std::vector<std::string> names;
    for (int collection = 1; collection <= facts.collectionCount; ++collection) {
        names.push_back(Upper("HID#" + base + "&COL" + Hex(static_cast<unsigned>(collection), 2) + instance));
    }
    return names;
}

int CountTopLevelCollections(std::span<const std::uint8_t> reportDescriptor) {
    int depth = 0;
    int topLevel = 0;
    std::size_t at = 0;
    while (at < reportDescriptor.size()) {
        const std::uint8_t prefix = reportDescriptor[at];
        if (prefix == kLongItemPrefix) {
            if (at + 1 >= reportDescriptor.size()) break;
            // A long item is the prefix byte, a data-size byte, a tag byte and the data, so it
            // spans 3 + size bytes. A truncated item pushes `at` past the end, and the loop stops.
            at += 3 + reportDescriptor[at + 1];
            continue;
        }
        // The low two bits give the data size, with 3 meaning 4 bytes. For example, prefix 0xA1 is
        // a one-byte item whose tag 0xA0 is Collection.
        const std::size_t size = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        const std::uint8_t tag = prefix & 0xFC;
        if (tag == kCollectionTag) {
            // Only collections that open at depth 0 are counted. An End Collection at depth 0 is
            // ignored, so depth never goes negative.
            if (depth == 0) ++topLevel;
            ++depth;
        } else if (tag == kEndCollectionTag && depth > 0) {
            --depth;
        }
        at += 1 + size;
    }
    return topLevel;
}

}  // namespace zx
