#pragma once
// The 24-bit checksum of the controller's information block and object table.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zx {

// Bytes are taken in little-endian pairs; an odd last byte counts as a word of its own.
constexpr std::uint32_t Crc24(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t word = bytes[i];
        if (i + 1 < bytes.size()) word |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        crc = (crc << 1) ^ word;
        if (crc & 0x1000000u) crc ^= 0x80001Bu;
    }
    return crc & 0xFFFFFFu;
}

}  // namespace zx
