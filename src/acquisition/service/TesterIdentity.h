#pragma once
// How the self-test and recovery windows name the connected controller: their caption and the
// recovery window's firmware identity line.

#include <string>

#include "device/controller/ControllerDevice.h"

namespace zx::service {

inline constexpr const char* kTesterCaptionNoDevice = "Zentrix2 Tester - 未找到设备";

// "Zentrix2 Tester(FW=2.0[F=0xA2 V=0x00 B=0xAB]) - 设备已经连接"
std::string TesterCaption(const ControllerDevice& device);
// "固件版本2.0,Family=0xA2 Variant=0x00 Build=0xAB"
std::string FirmwareIdentity(const ControllerDevice& device);

}  // namespace zx::service
