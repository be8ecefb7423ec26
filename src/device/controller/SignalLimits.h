#pragma once
// The self-test object T25 keeps one 4-byte signal-limit entry (upper, lower; 16-bit
// little-endian) per touch-object instance after its first two bytes, in the order: all T9
// instances, then T100, T52, T15 and T23.

#include <array>
#include <cstdint>
#include <vector>

#include "device/controller/ObjectProtocol.h"
#include "device/controller/ObjectType.h"
#include "device/controller/SignalLimit.h"
#include "params/AreaSetting.h"

namespace zx {

class SignalLimits {
public:
    // The touch objects in the order of their entries.
    static constexpr std::array<std::uint8_t, 5> kTouchObjects{object::T9, object::T100, object::T52, object::T15,
                                                                 object::T23};
    static constexpr std::size_t kEntryBytes = 4;

    explicit SignalLimits(ObjectProtocol& protocol) : protocol_(protocol) {}

    // Index of the first entry of a touch object type; −1 for other types.
    int Base(std::uint8_t type) const;
    // Address of instance k's entry; 0 when the type is not a touch object or absent, the
    // instance does not exist, there is no T25 or the entry lies beyond it.
    std::uint16_t EntryAddress(std::uint8_t type, int instance) const;

    // One record per instance with its enabled bit (byte 0 bit 0 of the instance).
    int Read(std::uint8_t type, std::vector<SignalLimit>& records);
    // Record k goes to instance k: its enabled bit is ORed into the instance's byte 0 (an
    // enabled instance is never disabled here), its limits into the entry. More records than
    // instances → 1.
    int Write(std::uint8_t type, const std::vector<SignalLimit>& records);

    // THRESUPPER / THRESLOWER of the touch area from T9 instance 0 when it is enabled, of the
    // key area from T15 instance 0; 33 when they cannot be had (the area is left unchanged).
    int ReadTouchLimits(AreaSetting& area);
    int ReadKeyLimits(AreaSetting& area);

private:
    ObjectProtocol& protocol_;
};

}  // namespace zx
