/*
 * Builds the controller's register image once, at construction: a 7-byte identity header, one
 * 6-byte table record per object, a 3-byte CRC-24 over header and records, then each object's
 * memory in table order. After that the object list never changes, so find, address, reportId and
 * signalLimitAddress only walk it, and pointers from find stay valid. read, write, byteAt and
 * setByte check ranges against the memory's size; write alone refuses the information block.
 * configuration and restoreConfiguration copy everything after the information block, which is
 * what the firmware backs up and restores on reset.
 */
#include "sim/ControllerRegisterMap.h"

#include <algorithm>

#include "device/controller/Crc24.h"
#include "device/controller/DiagnosticAddress.h"

namespace zx::sim {

namespace {
// Object type of the command processor, the only object the layout may move forward.
constexpr std::uint8_t kCommandProcessor = 6;
// Offset inside the command processor of the byte whose address the layout pins.
constexpr std::size_t kDiagnosticByte = 5;
}  // namespace

// The fourth field is the number of report IDs per instance; the touch screen takes 10, and
// objects with 0 never send messages.
std::vector<ObjectSpec> ControllerRegisterMap::DefaultObjects() {
    // Table order as a maXTouch lists its objects. The command processor follows the small
    // objects so that padding before it can put its diagnostic byte in place.
    return {
        {37, 130, 1, 0},  // debug diagnostic: mode, page, 128 bytes of data
        {44, 1, 1, 0},    // message count
        {5, 10, 1, 0},    // message processor: report ID, 8 message bytes, checksum
        {kCommandProcessor, 6, 1, 1},
        {38, 64, 1, 0},   // user data
        {7, 4, 1, 0},     // power
        {8, 10, 1, 0},    // acquisition
        {9, 36, 1, 10},   // touch screen
        {15, 11, 1, 1},   // key array
        {18, 2, 1, 0},    // communications
        {19, 6, 1, 1},    // general-purpose pins
        {22, 17, 1, 1},   // noise suppression
        {25, 14, 1, 1},   // self test: control, command, then 4-byte signal-limit entries
        {46, 11, 1, 0},   // capacitive touch engine
        {48, 54, 1, 1},   // noise suppression
        {54, 8, 1, 0},    // switched off during the self test
        {56, 50, 1, 0},   // shieldless
        {62, 74, 1, 1},   // noise suppression
    };
}

ControllerRegisterMap::ControllerRegisterMap(const ControllerIdentity& identity, std::vector<ObjectSpec> objects)
    : identity_(identity), objects_(std::move(objects)) {
    // Seven header bytes, six per table record and three for the CRC; the 18 default objects give
    // 7 + 108 + 3 = 118.
    infoBlockSize_ = 7 + 6 * objects_.size() + 3;
    const std::uint16_t diagnostic =
        DiagnosticAddress(identity.family, identity.variant, identity.version, identity.build);
    std::size_t next = infoBlockSize_;
    for (ObjectSpec& object : objects_) {
        // The command processor moves forward only when that leaves its byte 5 on the diagnostic
        // address; the bytes skipped stay as zero padding. If DiagnosticAddress gave 288 while
        // next was 259, the object would start at 283. When the address lies too low, the object
        // stays at next and its byte 5 lands wherever that puts it.
        if (object.type == kCommandProcessor && diagnostic >= next + kDiagnosticByte) {
            next = diagnostic - kDiagnosticByte;
        }
        object.address = static_cast<std::uint16_t>(next);
        next += static_cast<std::size_t>(object.size) * object.instances;
    }
    // The register space ends with the last object, so any padding lies inside it and is zero.
    memory_.assign(next, 0);

    memory_[0] = identity.family;
    memory_[1] = identity.variant;
    memory_[2] = identity.version;
    memory_[3] = identity.build;
    memory_[4] = identity.matrixX;
    memory_[5] = identity.matrixY;
    memory_[6] = static_cast<std::uint8_t>(objects_.size());
    std::size_t at = 7;
    for (const ObjectSpec& object : objects_) {
        memory_[at++] = object.type;
        memory_[at++] = static_cast<std::uint8_t>(object.address & 0xFF);
        memory_[at++] = static_cast<std::uint8_t>(object.address >> 8);
        // Size and instance count are stored less one: 130 bytes is written as 129, one instance
        // as 0.
        memory_[at++] = static_cast<std::uint8_t>(object.size - 1);
        memory_[at++] = static_cast<std::uint8_t>(object.instances - 1);
        memory_[at++] = object.reportIds;
    }
    // The CRC covers exactly the header and records; its three bytes follow, least significant
    // first.
    const std::uint32_t crc = Crc24(std::span(memory_).first(at));
    memory_[at++] = static_cast<std::uint8_t>(crc & 0xFF);
    memory_[at++] = static_cast<std::uint8_t>((crc >> 8) & 0xFF);
    memory_[at++] = static_cast<std::uint8_t>(crc >> 16);
}

const ObjectSpec* ControllerRegisterMap::find(std::uint8_t type) const {
    auto it = std::find_if(objects_.begin(), objects_.end(), [type](const ObjectSpec& o) { return o.type == type; });
    return it == objects_.end() ? nullptr : &*it;
}

// 0 can stand for "none" because address 0 is always inside the information block, never in an
// object.
std::uint16_t ControllerRegisterMap::address(std::uint8_t type, std::uint8_t instance) const {
    const ObjectSpec* object = find(type);
    if (object == nullptr || instance >= object->instances) return 0;
    return static_cast<std::uint16_t>(object->address + instance * object->size);
}

// Report IDs are numbered from 1 across the table, each object using instances × reportIds of
// them. With the default list T6 gets 1, T9 2 to 11, T15 12, T19 13, T22 14 and T25 15.
std::uint8_t ControllerRegisterMap::reportId(std::uint8_t type, std::uint8_t instance) const {
    int next = 1;
    for (const ObjectSpec& object : objects_) {
        if (object.type == type) {
            // An object without report IDs answers 0 even though the numbering continues past it.
            return instance < object.instances && object.reportIds > 0
                       ? static_cast<std::uint8_t>(next + instance * object.reportIds)
                       : 0;
        }
        next += object.instances * object.reportIds;
    }
    return 0;
}

// With the default list, T9 is the first entry, at T25 + 2. For T15, T100 and T52 are absent and
// add nothing, so entry is 1 and the offset is 2 + 4 = 6. An offset of 10 still fits the 14-byte
// T25, but 14 would not.
std::uint16_t ControllerRegisterMap::signalLimitAddress(std::uint8_t type, std::uint8_t instance) const {
    constexpr std::uint8_t kTouchObjects[] = {9, 100, 52, 15, 23};
    constexpr std::uint8_t kSelfTest = 25;
    const ObjectSpec* selfTest = find(kSelfTest);
    const ObjectSpec* touch = find(type);
    if (selfTest == nullptr || touch == nullptr || instance >= touch->instances) return 0;
    std::size_t entry = 0;
    for (const std::uint8_t t : kTouchObjects) {
        if (t == type) {
            const std::size_t offset = 2 + 4 * (entry + instance);
            return offset + 4 <= selfTest->size ? static_cast<std::uint16_t>(selfTest->address + offset) : 0;
        }
        if (const ObjectSpec* o = find(t)) entry += o->instances;
    }
    return 0;  // not a touch object
}

std::vector<std::uint8_t> ControllerRegisterMap::configuration() const {
    return {memory_.begin() + static_cast<std::ptrdiff_t>(infoBlockSize_), memory_.end()};
}

void ControllerRegisterMap::restoreConfiguration(const std::vector<std::uint8_t>& bytes) {
    // Shorter input leaves the rest of memory as it was; longer input is cut off at the end of
    // memory.
    const std::size_t count = std::min(bytes.size(), memory_.size() - infoBlockSize_);
    std::copy_n(bytes.begin(), count, memory_.begin() + static_cast<std::ptrdiff_t>(infoBlockSize_));
}

bool ControllerRegisterMap::read(std::uint16_t address, std::span<std::uint8_t> out) const {
    // The sum is taken in size_t, so a range near 0xFFFF is not wrapped. Reads may cover the
    // information block.
    if (address + out.size() > memory_.size()) return false;
    std::copy_n(memory_.begin() + address, out.size(), out.begin());
    return true;
}

bool ControllerRegisterMap::write(std::uint16_t address, std::span<const std::uint8_t> data) {
    // Any range starting inside the information block is refused in full.
    if (address < infoBlockSize_ || address + data.size() > memory_.size()) return false;
    std::copy(data.begin(), data.end(), memory_.begin() + address);
    return true;
}

std::uint8_t ControllerRegisterMap::byteAt(std::uint16_t address) const {
    return address < memory_.size() ? memory_[address] : 0;
}

// Unlike write, this can change bytes in the information block.
void ControllerRegisterMap::setByte(std::uint16_t address, std::uint8_t value) {
    if (address < memory_.size()) memory_[address] = value;
}

// The last information-block byte is the CRC's high byte; applying the XOR again restores it.
void ControllerRegisterMap::corruptCrc() { memory_[infoBlockSize_ - 1] ^= 0x5A; }

}  // namespace zx::sim
