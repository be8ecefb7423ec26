#pragma once
// When a judged frame switches the bridge's result output (the buzzer). The output sounds for
// a verdict that has been stable for StableFrameCnt frames: a FAIL normally, a PASS when the
// output is inverted; it is switched off for the other verdict, and for both while the output
// is not enabled.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zx {

// Output options, byte 0 of the bridge's settings block.
inline constexpr std::uint8_t kOutputEnabled = 0x01;
inline constexpr std::uint8_t kOutputInverted = 0x02;

// The value to write (1 on, 0 off), or none when the output keeps its value: a sounding verdict
// not yet stable, or a frame without a verdict.
std::optional<std::uint8_t> ResultOutputFor(std::string_view verdict, std::uint8_t outputOptions,
                                            std::int32_t passCounter, std::int32_t failCounter,
                                            std::int32_t stableFrameCnt);

}  // namespace zx
