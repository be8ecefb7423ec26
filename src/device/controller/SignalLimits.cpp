/*
 * Maps each touch-object instance to its 4-byte limit entry inside T25 and moves limits between
 * those entries and SignalLimit records or an AreaSetting. EntryAddress places an entry by
 * counting the instances of the touch objects that come before it in kTouchObjects, and it checks
 * that the entry fits inside T25. Read and Write pair each instance's byte 0 enable bit with its
 * entry, so every instance costs an object access and a raw memory access. ReadTouchLimits and
 * ReadKeyLimits use only instance 0 and fold every failure into kLimitsUnavailable.
 */
#include "device/controller/SignalLimits.h"

#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {

namespace {
constexpr std::uint16_t kFirstEntry = 2;  // after the control and command bytes
constexpr std::uint8_t kEnableBit = 0x01;
}  // namespace

int SignalLimits::Base(std::uint8_t type) const {
    int base = 0;
    for (const std::uint8_t touch : kTouchObjects) {
        if (touch == type) return base;
        // With 2 T9 instances and 1 T100 instance, Base(T52) is 3. Its instance 0 entry then sits
        // at T25 offset 2 + 4 × 3 = 14.
        base += protocol_.ObjectInstances(touch);
    }
    return -1;
}

std::uint16_t SignalLimits::EntryAddress(std::uint8_t type, int instance) const {
    const int base = Base(type);
    const std::uint16_t t25 = protocol_.ObjectAddress(object::T25);
    if (base < 0 || t25 == 0 || instance < 0 || instance >= protocol_.ObjectInstances(type)) return 0;
    const int offset = kFirstEntry + static_cast<int>(kEntryBytes) * (base + instance);
    // The whole 4-byte entry must lie inside T25's size, so T25 being present is not enough.
    if (offset + static_cast<int>(kEntryBytes) > protocol_.ObjectSize(object::T25)) return 0;
    return static_cast<std::uint16_t>(t25 + offset);
}

int SignalLimits::Read(std::uint8_t type, std::vector<SignalLimit>& records) {
    // A failure partway leaves the records of the instances read so far.
    records.clear();
    const int instances = protocol_.ObjectInstances(type);
    for (int k = 0; k < instances; ++k) {
        const std::uint16_t entry = EntryAddress(type, k);
        if (entry == 0) return result::kObjectMissing;
        std::array<std::uint8_t, 1> control{};
        std::array<std::uint8_t, kEntryBytes> limits{};
        if (const int rc = protocol_.ReadObject(type, k, 0, control); rc != 0) return rc;
        if (const int rc = protocol_.ReadMemory(entry, limits); rc != 0) return rc;
        // Instance numbers start at 1, and the limits are little-endian, upper limit first.
        records.push_back({k + 1, static_cast<std::uint16_t>(limits[0] | (limits[1] << 8)),
                           static_cast<std::uint16_t>(limits[2] | (limits[3] << 8)),
                           static_cast<std::uint8_t>(control[0] & kEnableBit)});
    }
    return result::kOk;
}

int SignalLimits::Write(std::uint8_t type, const std::vector<SignalLimit>& records) {
    // Fewer records than instances is allowed, and the remaining instances are left untouched.
    if (records.size() > static_cast<std::size_t>(protocol_.ObjectInstances(type))) return result::kBadArgument;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int k = static_cast<int>(i);
        const SignalLimit& record = records[i];
        const std::uint16_t entry = EntryAddress(type, k);
        if (entry == 0) return result::kObjectMissing;
        std::array<std::uint8_t, 1> control{};
        if (const int rc = protocol_.ReadObject(type, k, 0, control); rc != 0) return rc;
        // The bit is ORed in, so an enabled instance is never disabled here.
        control[0] = static_cast<std::uint8_t>(control[0] | (record.enabled & kEnableBit));
        if (const int rc = protocol_.WriteObject(type, k, 0, control); rc != 0) return rc;
        const std::array<std::uint8_t, kEntryBytes> limits{
            static_cast<std::uint8_t>(record.upper & 0xFF), static_cast<std::uint8_t>(record.upper >> 8),
            static_cast<std::uint8_t>(record.lower & 0xFF), static_cast<std::uint8_t>(record.lower >> 8)};
        // The enable bit is written before the limits, so a failing limit write leaves the enable
        // bit already set.
        if (const int rc = protocol_.WriteMemory(entry, limits); rc != 0) return rc;
    }
    return result::kOk;
}

int SignalLimits::ReadTouchLimits(AreaSetting& area) {
    std::vector<SignalLimit> records;
    // Any read error, missing record or disabled instance 0 becomes kLimitsUnavailable, and the
    // area keeps its old thresholds.
    if (Read(object::T9, records) != 0 || records.empty() || records[0].enabled == 0) {
        return result::kLimitsUnavailable;
    }
    area.THRESUPPER = records[0].upper;
    area.THRESLOWER = records[0].lower;
    return result::kOk;
}

int SignalLimits::ReadKeyLimits(AreaSetting& area) {
    std::vector<SignalLimit> records;
    // Unlike the touch limits, the key limits are taken whether or not instance 0 is enabled.
    if (Read(object::T15, records) != 0 || records.empty()) return result::kLimitsUnavailable;
    area.THRESUPPER = records[0].upper;
    area.THRESLOWER = records[0].lower;
    return result::kOk;
}

}  // namespace zx
