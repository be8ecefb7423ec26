/*
 * Builds the run's devices, then the USB transport on their USB access, then the object protocol
 * on that transport, in the order the members depend on each other. On request it watches the
 * controller's device changes through a WindowHotplug.
 */
#include "app/service/ServiceToolLink.h"

#include "app/devices/WindowHotplug.h"
#include "device/controller/ControllerUsbIds.h"

namespace zx {

ServiceToolLink::ServiceToolLink(const StartupOptions& options)
    : devices_(std::make_unique<StationDevices>(options)),
      transport_(devices_->Usb()),
      protocol_(transport_) {}

ServiceToolLink::~ServiceToolLink() {
    // Stops change reporting before the transport is closed.
    if (hotplug_) hotplug_->Stop();
    transport_.Close();
}

int ServiceToolLink::Connect() {
    if (const int rc =
            transport_.Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer, kMaxTouchProduct);
        rc != 0) {
        return rc;
    }
    return protocol_.ReadInformationBlock();
}

bool ServiceToolLink::Watch(QObject* owner, std::function<void(service::ToolDeviceEvent)> handler) {
    hotplug_ = std::make_unique<WindowHotplug>(*devices_);
    // The handler is copied into the callback; changes classified as None never reach it.
    const bool watching = hotplug_->Source().Start([handler](DeviceChange change, const std::string& name) {
        const service::ToolDeviceEvent event = service::ClassifyToolDeviceChange(change, name);
        if (event != service::ToolDeviceEvent::None) handler(event);
    });
    hotplug_->PlayTimeline(owner);
    return watching;
}

}  // namespace zx
