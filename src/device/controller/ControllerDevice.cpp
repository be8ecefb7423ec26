/*
 * Parses and validates the controller's information block and answers lookups on it. Load checks
 * the announced length and computes the CRC-24 over the ID bytes and object table. It then decodes
 * each 6-byte entry and builds the report-ID map, and commits everything together only after
 * passing the checks that refuse a block. The lookups search the decoded object list by type and
 * return 0, or an empty owner, when nothing matches.
 */
#include "device/controller/ControllerDevice.h"

#include <algorithm>
#include <cstdio>

#include "device/controller/Crc24.h"
#include "device/controller/DiagnosticAddress.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {

namespace {
// Messages carry their report ID in one byte, so IDs past 255 can never arrive; a table that
// announces more (garbage, or a huge instance count) must not make the map grow without bound.
constexpr std::size_t kReportIdLimit = 256;
}  // namespace

int ControllerDevice::Load(std::span<const std::uint8_t> block) {
    *this = ControllerDevice{};
    // The size check comes first so that block[6], the object count, exists. The block must then
    // be long enough for that many entries plus the checksum, e.g. 4 objects need 7 + 24 + 3 = 34
    // bytes.
    if (block.size() < kIdBytes || block.size() < BlockSize(block[6])) return result::kUnexpectedData;
    const std::size_t tableEnd = kIdBytes + kEntryBytes * block[6];
    const std::uint32_t computed = Crc24(block.first(tableEnd));
    // The stored checksum follows the table as three little-endian bytes.
    const std::uint32_t stored = block[tableEnd] | (block[tableEnd + 1] << 8) | (static_cast<std::uint32_t>(block[tableEnd + 2]) << 16);
    if (computed == 0) return result::kBadAnswer;

    std::vector<ObjectEntry> objects;
    // IDs are handed out in table order, with each instance taking reportIds consecutive IDs: an
    // entry with 2 instances and 3 IDs each fills six map slots, instance 0 first.
    std::vector<ReportIdOwner> reportIds(1);  // entry 0 is unused
    for (std::size_t at = kIdBytes; at < tableEnd; at += kEntryBytes) {
        ObjectEntry entry;
        entry.type = block[at];
        entry.start = static_cast<std::uint16_t>(block[at + 1] | (block[at + 2] << 8));
        entry.size = block[at + 3] + 1;
        entry.instances = block[at + 4] + 1;
        entry.reportIds = block[at + 5];
        objects.push_back(entry);
        for (int instance = 0; instance < entry.instances && reportIds.size() < kReportIdLimit; ++instance) {
            for (int id = 0; id < entry.reportIds && reportIds.size() < kReportIdLimit; ++id) {
                reportIds.push_back({entry.type, instance});
            }
        }
    }
    // Only the announced length is kept; bytes past the checksum are dropped.
    block_.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(BlockSize(block[6])));
    objects_ = std::move(objects);
    storedCrc_ = stored;
    computedCrc_ = computed;
    reportIds_ = std::move(reportIds);
    char text[16];
    // Version byte 0x21 with build 0xAA reads "2.1.AA".
    std::snprintf(text, sizeof text, "%u.%u.%02X", Major(), Minor(), static_cast<unsigned>(Build()));
    versionText_ = text;
    return computed == stored ? result::kOk : result::kCrcMismatch;
}

const ObjectEntry* ControllerDevice::Find(std::uint8_t type) const {
    const auto it = std::find_if(objects_.begin(), objects_.end(), [type](const ObjectEntry& e) { return e.type == type; });
    return it == objects_.end() ? nullptr : &*it;
}

std::uint16_t ControllerDevice::ObjectAddress(std::uint8_t type, int instance) const {
    const ObjectEntry* entry = Find(type);
    if (entry == nullptr || instance < 0 || instance >= entry->instances) return 0;
    // E.g. start 0x120, size 10 and instance 2 give 0x120 + 20 = 0x134.
    return static_cast<std::uint16_t>(entry->start + instance * entry->size);
}

int ControllerDevice::ObjectSize(std::uint8_t type) const {
    const ObjectEntry* entry = Find(type);
    return entry == nullptr ? 0 : entry->size;
}

int ControllerDevice::ObjectInstances(std::uint8_t type) const {
    const ObjectEntry* entry = Find(type);
    return entry == nullptr ? 0 : entry->instances;
}

ReportIdOwner ControllerDevice::ReportIdOwnerOf(int reportId) const {
    // Entry 0 is unused, so ID 0 and IDs past the map return the empty owner with type 0.
    if (reportId <= 0 || static_cast<std::size_t>(reportId) >= reportIds_.size()) return {};
    return reportIds_[static_cast<std::size_t>(reportId)];
}

std::uint8_t ControllerDevice::ReportIdOwnerType(int reportId) const { return ReportIdOwnerOf(reportId).type; }

// A firmware outside the table still has its diagnostic byte where the diagnostic page read
// finds it: byte 5 of the command processor.
std::uint16_t ControllerDevice::DiagnosticAddress() const {
    if (const std::uint16_t known = zx::DiagnosticAddress(Family(), Variant(), VersionByte(), Build());
        known != 0) {
        return known;
    }
    const ObjectEntry* commands = Find(object::T6);
    if (commands == nullptr || commands->size <= object::kT6Diagnostic) return 0;
    const std::size_t address = std::size_t{commands->start} + object::kT6Diagnostic;
    // An address inside the information block, or one beyond 16 bits, is refused with 0.
    return address >= block_.size() && address <= 0xFFFF ? static_cast<std::uint16_t>(address) : 0;
}

}  // namespace zx
