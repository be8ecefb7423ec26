#pragma once
// One raw frame: the diagnostic code goes to the command processor's diagnostic byte, the
// stream is started, and the assembled frame is copied into the caller's buffer.

#include <chrono>
#include <cstdint>
#include <span>

#include "device/controller/ObjectProtocol.h"

namespace zx {

constexpr std::uint8_t kFrameCodeAcquisition = 0x20;
constexpr std::uint8_t kFrameCodeSelfTest = 0x08;
constexpr std::chrono::milliseconds kFrameTimeout{200};

// 0 with the whole stream in `frame`: 32 × 52 little-endian 16-bit values, element x × 52 + y,
// whatever the controller's matrix (a short matrix's high X lines lie beyond its X × Y values);
// −100 with those values set to 0 when the stream did not arrive within 200 ms, or could not be
// asked for because the controller has no diagnostic byte (the wait itself cannot fail
// otherwise). `frame` should hold 3328 bytes; a shorter buffer gets what fits.
int RequestFrame(ObjectProtocol& protocol, std::uint8_t code, std::span<std::uint8_t> frame);

}  // namespace zx
