#pragma once
// Which device changes the service tools act on: the controller's data interface (its
// upper-case name holds "VID_03EB", "PID_212C" and "COL01") arriving or going away. Every other
// interface, the controller's others included, changes nothing for them.

#include <string>

#include "device/backend/HotplugSource.h"

namespace zx::service {

enum class ToolDeviceEvent { None, ControllerArrived, ControllerRemoved };

ToolDeviceEvent ClassifyToolDeviceChange(DeviceChange change, const std::string& interfaceName);

}  // namespace zx::service
