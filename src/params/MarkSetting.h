#pragma once
// The twelve node marks of a panel type. Each mark is two bytes as the station has always kept
// them: byte 0 holds TYPE (bits 0–1), ENABLE (bit 2) and the X line (bits 3–7), byte 1 the Y line
// (bits 2–7); bits 0–1 of byte 1 belong to nobody and are kept as they are.
//
// An enabled mark inside the grid sets node [Y][X]: TYPE 1 makes it a key node, TYPE 2 masks
// it; other types do nothing.

#include <array>
#include <cstdint>

namespace zx {

struct MarkSetting {
    std::array<std::uint8_t, 2> bytes{};

    int TYPE() const { return bytes[0] & 0x03; }
    int ENABLE() const { return (bytes[0] >> 2) & 0x01; }
    int X() const { return bytes[0] >> 3; }
    int Y() const { return bytes[1] >> 2; }

    // Each value is cut to its field (TYPE 0–3, ENABLE 0–1, X 0–31, Y 0–63).
    void Set(int type, int enable, int x, int y) {
        bytes[0] = static_cast<std::uint8_t>((type & 0x03) | ((enable & 0x01) << 2) | ((x & 0x1F) << 3));
        bytes[1] = static_cast<std::uint8_t>(((y & 0x3F) << 2) | (bytes[1] & 0x03));
    }

    friend bool operator==(const MarkSetting&, const MarkSetting&) = default;
};

inline constexpr int kMarkCount = 12;
using MarkSettings = std::array<MarkSetting, kMarkCount>;

inline constexpr int kMarkTypeKey = 1;
inline constexpr int kMarkTypeMask = 2;

}  // namespace zx
