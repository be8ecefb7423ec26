#pragma once
// The configuration byte of a panel type: bits 0–1 UICOLORMODE, the grid's display style
// (0 colour, 1 mono, 2 text, 3 background), and bits 2–3 TESTMODE, a value carried over from
// the old parameter sets that is kept and saved but drives nothing. The other bits are not
// part of the parameter set and stay as they are.

#include <cstdint>

namespace zx {

struct ConfigurationByte {
    std::uint8_t value = 0;

    int UICOLORMODE() const { return value & 0x03; }
    int TESTMODE() const { return (value >> 2) & 0x03; }
    // Each value is cut to two bits.
    void SetUICOLORMODE(int mode) { value = static_cast<std::uint8_t>((value & ~0x03) | (mode & 0x03)); }
    void SetTESTMODE(int mode) { value = static_cast<std::uint8_t>((value & ~0x0C) | ((mode & 0x03) << 2)); }

    friend bool operator==(const ConfigurationByte&, const ConfigurationByte&) = default;
};

}  // namespace zx
