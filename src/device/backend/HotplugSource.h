#pragma once
// Where device arrivals and removals come from: the udev monitor on real hardware, the simulator
// for its virtual devices. Each change carries the device's interface name in the form the
// device-change handler matches: upper case with "VID_xxxx", "PID_xxxx" and, where they apply,
// "MI_xx" and "COLxx" parts (HotplugInterfaceName.h gives the rule).

#include <functional>
#include <string>

namespace zx {

enum class DeviceChange { Arrival, Removal };

class HotplugSource {
public:
    // What an operator is told when device changes cannot be watched.
    static constexpr const char* kRegistrationFailed = "RegisterDeviceNotification   failed";

    using Handler = std::function<void(DeviceChange change, const std::string& interfaceName)>;

    virtual ~HotplugSource() = default;
    // Starts reporting changes to `handler`, on the thread that owns the source; false when
    // changes cannot be watched (the station still works with the devices present).
    virtual bool Start(Handler handler) = 0;
};

}  // namespace zx
