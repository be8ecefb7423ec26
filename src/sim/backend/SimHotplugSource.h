#pragma once
// Device changes of the simulator's virtual devices, raised by whoever plugs and unplugs them
// (a scenario's timeline, a test). The names are those the udev monitor gives the real devices:
// the controller as a composite device with HID interfaces MI_00 and MI_02 and the data
// interface MI_01 with two collections, the bridge as a single HID interface.

#include <string>
#include <vector>

#include "device/backend/HotplugSource.h"

namespace zx {

class SimHotplugSource : public HotplugSource {
public:
    static std::vector<std::string> ControllerInterfaceNames();
    static std::vector<std::string> BridgeInterfaceNames();

    // Never fails; a source that was told to fail stands for a monitor that cannot be set up.
    explicit SimHotplugSource(bool failToStart = false) : failToStart_(failToStart) {}

    bool Start(Handler handler) override;

    // Reported on the calling thread; nothing until started.
    void Raise(DeviceChange change, const std::vector<std::string>& interfaceNames);
    void ControllerPlugged(bool plugged);
    void BridgePlugged(bool plugged);

private:
    bool failToStart_;
    Handler handler_;
};

}  // namespace zx
