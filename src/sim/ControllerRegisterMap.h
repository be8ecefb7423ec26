#pragma once
// The register space of the virtual controller: information block, object table with its
// CRC-24, and the objects' memory. Everything is laid out at construction from the identity
// and the object list; the command processor is placed so that its diagnostic byte sits at
// the address the host expects for this firmware.

#include <cstdint>
#include <span>
#include <vector>

namespace zx::sim {

struct ControllerIdentity {
    std::uint8_t family = 0xA2;
    std::uint8_t variant = 0x00;
    std::uint8_t version = 0x20;
    std::uint8_t build = 0xAB;
    std::uint8_t matrixX = 32;
    std::uint8_t matrixY = 52;
};

struct ObjectSpec {
    std::uint8_t type;
    std::uint8_t size;       // bytes per instance
    std::uint8_t instances;  // at least 1
    std::uint8_t reportIds;  // per instance
    std::uint16_t address = 0;  // filled in by the layout
};

class ControllerRegisterMap {
public:
    explicit ControllerRegisterMap(const ControllerIdentity& identity = {},
                                   std::vector<ObjectSpec> objects = DefaultObjects());

    // A maXTouch-like object set: debug diagnostic, message count, message processor, command
    // processor, user data, power, acquisition, touch screen, key array, self test and the
    // configuration objects the station's tuning and self test touch.
    static std::vector<ObjectSpec> DefaultObjects();

    const ControllerIdentity& identity() const { return identity_; }
    const std::vector<ObjectSpec>& objects() const { return objects_; }
    const ObjectSpec* find(std::uint8_t type) const;
    // Address of an instance, 0 when the object or instance does not exist.
    std::uint16_t address(std::uint8_t type, std::uint8_t instance = 0) const;
    // The first report ID of an instance, 0 when it sends none.
    std::uint8_t reportId(std::uint8_t type, std::uint8_t instance = 0) const;
    // Where the self test (T25) keeps the 4-byte signal-limit entry of a touch-object instance:
    // after its first two bytes, one entry per instance of T9, T100, T52, T15 and T23 in that
    // order. 0 when the instance, the object or T25 does not exist or the entry lies beyond T25.
    std::uint16_t signalLimitAddress(std::uint8_t type, std::uint8_t instance = 0) const;

    // False when the range leaves the register space; the information block is read-only.
    bool read(std::uint16_t address, std::span<std::uint8_t> out) const;
    bool write(std::uint16_t address, std::span<const std::uint8_t> data);
    std::uint8_t byteAt(std::uint16_t address) const;
    void setByte(std::uint16_t address, std::uint8_t value);

    std::size_t infoBlockSize() const { return infoBlockSize_; }
    // The objects' memory (everything after the information block), for back up and restore.
    std::vector<std::uint8_t> configuration() const;
    void restoreConfiguration(const std::vector<std::uint8_t>& bytes);
    // Test fault: makes the stored CRC disagree with the table.
    void corruptCrc();

private:
    ControllerIdentity identity_;
    std::vector<ObjectSpec> objects_;
    std::vector<std::uint8_t> memory_;
    std::size_t infoBlockSize_ = 0;
};

}  // namespace zx::sim
