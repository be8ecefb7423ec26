#pragma once
// The controller link of a service tool (self-test, recovery): the devices of the run (the
// station's hardware or, with --simulate, a scenario's virtual devices), the USB transport and
// the object protocol over it, and the device changes of the controller's data interface.

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/service/ToolDeviceChange.h"
#include "app/StartupOptions.h"
#include "app/devices/StationDevices.h"
#include "device/controller/ObjectProtocol.h"
#include "device/controller/UsbTransport.h"

namespace zx {

class WindowHotplug;

class ServiceToolLink {
  public:
    // Throws std::runtime_error (scenario file, simulation folder) with a message for the user.
    explicit ServiceToolLink(const StartupOptions& options);
    ~ServiceToolLink();
    ServiceToolLink(const ServiceToolLink&) = delete;
    ServiceToolLink& operator=(const ServiceToolLink&) = delete;

    // Opens the link and reads the information block: 0 when the controller is there.
    int Connect();
    void Close() { transport_.Close(); }
    UsbTransport& Transport() { return transport_; }
    ObjectProtocol& Protocol() { return protocol_; }
    // The controller the link last read; null before.
    std::shared_ptr<ControllerDevice> Device() const { return protocol_.Device(); }

    // Reports the controller's arrivals and removals on `owner`'s thread (udev, or the
    // scenario's unplug and replug times); false when changes cannot be watched.
    bool Watch(QObject* owner, std::function<void(service::ToolDeviceEvent)> handler);

  private:
    std::unique_ptr<StationDevices> devices_;
    UsbTransport transport_;
    ObjectProtocol protocol_;
    std::unique_ptr<WindowHotplug> hotplug_;
};

}  // namespace zx
