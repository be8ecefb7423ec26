#pragma once
// What the area check needs from the controller's information block: the matrix size and the
// firmware version byte (high nibble major, low nibble minor).

#include <cstdint>

namespace zx {

struct ControllerMatrix {
    std::uint8_t MatrixX = 0;
    std::uint8_t MatrixY = 0;
    std::uint8_t VersionByte = 0;
};

}  // namespace zx
