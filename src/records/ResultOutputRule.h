#pragma once
// When a judged frame switches the bridge's result output (the buzzer). The output sounds for
// a verdict that has been stable for StableFrameCnt frames: a FAIL normally, a PASS when the
// output is inverted; it is switched off for the other verdict, and for both while the output
// is not enabled. The same stability decides when a placement is recorded.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zx {

// Output options, byte 0 of the bridge's settings block.
inline constexpr std::uint8_t kOutputEnabled = 0x01;
inline constexpr std::uint8_t kOutputInverted = 0x02;

// The verdict ("PASS" or "FAIL") has been repeated StableFrameCnt times since it last changed
// (the grid's counters: the own one at least StableFrameCnt, the other one 0); with
// StableFrameCnt 0 (or less) at once. No other text is ever stable.
bool VerdictStable(std::string_view verdict, std::int32_t passCounter, std::int32_t failCounter,
                   std::int32_t stableFrameCnt);

// The value to write (1 on, 0 off), or none when the output keeps its value: a sounding verdict
// not yet stable, or a frame without a verdict.
std::optional<std::uint8_t> ResultOutputFor(std::string_view verdict, std::uint8_t outputOptions,
                                            std::int32_t passCounter, std::int32_t failCounter,
                                            std::int32_t stableFrameCnt);

}  // namespace zx
