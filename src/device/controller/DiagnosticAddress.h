#pragma once
// Where the controller's command processor keeps its diagnostic byte, for the firmware whose
// address is known: only family 0xA2 is in the table. 0 for every other firmware (the controller
// object then takes byte 5 of the command processor, see ControllerDevice::DiagnosticAddress).

#include <cstdint>

namespace zx {

constexpr std::uint16_t DiagnosticAddress(std::uint8_t family, std::uint8_t variant, std::uint8_t version,
                                          std::uint8_t build) {
    if (family != 0xA2) return 0;
    struct Row {
        std::uint8_t variant, version, build;
        std::uint16_t address;
    };
    constexpr Row kRows[] = {
        {0x00, 0x10, 0xAA, 0x12A}, {0x00, 0x11, 0xAA, 0x13C}, {0x00, 0x12, 0xAA, 0x148},
        {0x00, 0x20, 0xAB, 0x160}, {0x0B, 0x20, 0x01, 0x160},
    };
    for (const Row& row : kRows) {
        if (row.variant == variant && row.version == version && row.build == build) return row.address;
    }
    return 0;
}

}  // namespace zx
