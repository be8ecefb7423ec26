/*
 * Wires the simulated devices, kept in the station's own temporary folder, into a Station with a
 * start-up view that shows nothing.
 */
#include "BenchStation.h"

#include "device/controller/ControllerUsbIds.h"

namespace zx::bench {

BenchStation::BenchStation(const sim::Scenario& scenario)
    : devices_(scenario, folder_.path().toStdString()),
      station_(devices_.Usb(), devices_.Hid(), CRegEditClass(devices_.StoreFile()), view_) {}

bool BenchStation::Connect() {
    // The bridge opens only once the transport returned 0, and initialisation runs only once both
    // did.
    return station_.Transport().Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer,
                                     kMaxTouchProduct) == 0 &&
           station_.OpenBridge() == 0 && station_.Startup().InitialiseConnection();
}

}  // namespace zx::bench
