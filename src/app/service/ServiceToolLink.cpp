#include "app/service/ServiceToolLink.h"

#include <QTimer>
#include <chrono>

#include "device/backend/UdevHotplugMonitor.h"
#include "device/bridge/BridgeProtocol.h"
#include "device/controller/ControllerUsbIds.h"
#include "sim/backend/HotplugTimeline.h"
#include "sim/backend/SimHotplugSource.h"

namespace zx {

namespace {
constexpr int kTimelineTickMs = 5;  // how often a simulated run's hotplug times are looked at
}  // namespace

ServiceToolLink::ServiceToolLink(const StartupOptions& options)
    : devices_(std::make_unique<StationDevices>(options)),
      transport_(devices_->Usb()),
      protocol_(transport_) {}

ServiceToolLink::~ServiceToolLink() {
    if (timelineTimer_ != nullptr) timelineTimer_->stop();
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
    if (SimulatedDevices* simulated = devices_->Simulated()) {
        auto source = std::make_unique<SimHotplugSource>();
        timeline_ = std::make_unique<HotplugTimeline>(simulated->Controller(), simulated->Bridge(), *source,
                                                      simulated->Scenario().hotplug);
        hotplug_ = std::move(source);
    } else {
        hotplug_ = std::make_unique<UdevHotplugMonitor>(std::vector<UsbDeviceId>{
            {kMaxTouchVendorId, kMaxTouchProductId}, {bridge::kVendorId, bridge::kProductId}});
    }
    const bool watching = hotplug_->Start([handler](DeviceChange change, const std::string& name) {
        const service::ToolDeviceEvent event = service::ClassifyToolDeviceChange(change, name);
        if (event != service::ToolDeviceEvent::None) handler(event);
    });
    if (timeline_ && !timeline_->Finished()) {
        timelineTimer_ = new QTimer(owner);
        const auto start = std::chrono::steady_clock::now();
        QObject::connect(timelineTimer_, &QTimer::timeout, owner, [this, start] {
            timeline_->RunNextDue(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (timeline_->Finished()) timelineTimer_->stop();
        });
        timelineTimer_->start(kTimelineTickMs);
    }
    return watching;
}

}  // namespace zx
