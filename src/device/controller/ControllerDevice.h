#pragma once
// The connected controller as its information block describes it: identity, matrix size, the
// object table, the stored CRC-24, the report-ID map and the version text. One per connected
// controller; empty until its information block has been read and checked.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zx {

struct ObjectEntry {
    std::uint8_t type = 0;
    std::uint16_t start = 0;
    int size = 0;       // bytes per instance (the table holds size − 1)
    int instances = 0;  // the table holds instances − 1
    int reportIds = 0;  // per instance
};

struct ReportIdOwner {
    std::uint8_t type = 0;
    int instance = 0;
};

class ControllerDevice {
public:
    static constexpr std::size_t kIdBytes = 7;
    static constexpr std::size_t kEntryBytes = 6;
    static constexpr std::size_t kCrcBytes = 3;

    // Bytes the whole block takes for an object count.
    static std::size_t BlockSize(std::uint8_t objectCount) { return kIdBytes + kEntryBytes * objectCount + kCrcBytes; }

    // Checks and takes a complete block: 0, 2 (checksum computes to 0), 17 (checksum mismatch)
    // or 25 (the bytes do not hold the table they announce). A refused block (2, 25) leaves the
    // device empty; a block whose stored checksum disagrees (17) is kept as read, so that the
    // caller can go on with the table the controller really uses and say what is wrong.
    int Load(std::span<const std::uint8_t> block);
    bool Loaded() const { return !block_.empty(); }
    std::span<const std::uint8_t> InformationBlock() const { return block_; }

    std::uint8_t Family() const { return IdByte(0); }
    std::uint8_t Variant() const { return IdByte(1); }
    std::uint8_t VersionByte() const { return IdByte(2); }
    unsigned Major() const { return VersionByte() >> 4; }
    unsigned Minor() const { return VersionByte() & 0x0F; }
    std::uint8_t Build() const { return IdByte(3); }
    std::uint8_t MatrixX() const { return IdByte(4); }
    std::uint8_t MatrixY() const { return IdByte(5); }
    const std::vector<ObjectEntry>& Objects() const { return objects_; }
    std::uint32_t StoredCrc() const { return storedCrc_; }
    // The CRC-24 of the block as read: differs from the stored one after a result of 17.
    std::uint32_t ComputedCrc() const { return computedCrc_; }
    const std::string& VersionText() const { return versionText_; }

    // Start of an instance; 0 when the type is absent or the instance is beyond the last one.
    std::uint16_t ObjectAddress(std::uint8_t type, int instance = 0) const;
    // 0 when the type is absent.
    int ObjectSize(std::uint8_t type) const;
    int ObjectInstances(std::uint8_t type) const;
    // Object type that sends this report ID; 0 for ID 0 and IDs beyond the map.
    std::uint8_t ReportIdOwnerType(int reportId) const;
    ReportIdOwner ReportIdOwnerOf(int reportId) const;
    // Entries of the map including the unused entry 0.
    std::size_t ReportIdMapSize() const { return reportIds_.size(); }
    // Where the command processor's diagnostic byte lives: the firmware's known address, else
    // byte 5 of T6 as the object table places it; 0 when neither exists (never an address
    // inside the read-only information block).
    std::uint16_t DiagnosticAddress() const;

private:
    std::uint8_t IdByte(std::size_t index) const { return index < block_.size() ? block_[index] : 0; }
    const ObjectEntry* Find(std::uint8_t type) const;

    std::vector<std::uint8_t> block_;
    std::vector<ObjectEntry> objects_;
    std::uint32_t storedCrc_ = 0;
    std::uint32_t computedCrc_ = 0;
    std::vector<ReportIdOwner> reportIds_;
    std::string versionText_;
};

}  // namespace zx
