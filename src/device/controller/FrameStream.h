#pragma once
// The shape of the controller's frame stream: always 32 X lines × 52 Y lines, X-major, so the
// value of X line x and Y line y is element x × 52 + y (16-bit little-endian).

namespace zx {

constexpr int kStreamXLines = 32;
constexpr int kStreamYLines = 52;
constexpr int kStreamValues = kStreamXLines * kStreamYLines;  // 1664

}  // namespace zx
