#pragma once
// Caption of the self-test and recovery windows while no controller is connected.

namespace zx {

inline constexpr const char* kTesterCaptionNoDevice = "Zentrix2 Tester - 未找到设备";

}  // namespace zx
