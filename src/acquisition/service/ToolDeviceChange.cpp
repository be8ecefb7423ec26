/*
 * Upper-cases the interface name, then requires all three markers, so "vid_03eb&pid_212c&col01"
 * matches too. A name without all three gives None whatever the change.
 */
#include "acquisition/service/ToolDeviceChange.h"

#include <algorithm>
#include <cctype>

namespace zx::service {

ToolDeviceEvent ClassifyToolDeviceChange(DeviceChange change, const std::string& interfaceName) {
    std::string name = interfaceName;
    // The unsigned char parameter keeps toupper defined for bytes above 127.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool controllerData = name.find("VID_03EB") != std::string::npos &&
                                name.find("PID_212C") != std::string::npos &&
                                name.find("COL01") != std::string::npos;
    if (!controllerData) return ToolDeviceEvent::None;
    // Any change other than Arrival counts as a removal.
    return change == DeviceChange::Arrival ? ToolDeviceEvent::ControllerArrived
                                           : ToolDeviceEvent::ControllerRemoved;
}

}  // namespace zx::service
