#pragma once
// The devices of a simulated run, built from a scenario: the virtual controller with the
// scenario's identity, configuration, panel and shorted line behind the in-process USB
// backend, and the virtual bridge behind the in-process HID backend. A simulated run keeps its
// own folder (settings store, bridge settings block, records), never the station's.

#include <filesystem>
#include <memory>

#include "device/backend/HidBackend.h"
#include "params/CRegEditClass.h"
#include "sim/VirtualController.h"
#include "sim/backend/SimUsbBackend.h"
#include "sim/bridge/VirtualBridge.h"
#include "sim/scanner/SimKeyboardScanner.h"
#include "sim/scanner/SimSerialScanner.h"
#include "sim/scenario/Scenario.h"

namespace zx {

class SimulatedDevices {
public:
    SimulatedDevices(const sim::Scenario& scenario, std::filesystem::path runFolder);

    // The simulation's folder when none is given: $XDG_DATA_HOME/Zentrix2/simulation.
    static std::filesystem::path DefaultRunFolder();

    UsbBackend& Usb() { return usb_; }
    std::shared_ptr<HidBackend> Hid() { return hid_; }
    sim::VirtualController& Controller() { return *controller_; }
    sim::VirtualBridge& Bridge() { return *bridge_; }
    sim::SimKeyboardScanner& Keyboard() { return keyboard_; }
    sim::SimSerialScanner& Serial() { return serial_; }
    // The scenario the devices were built from, read once at start-up.
    const sim::Scenario& Scenario() const { return scenario_; }
    const std::filesystem::path& RunFolder() const { return runFolder_; }
    QString StoreFile() const;
    // Writes the scenario's station settings into the simulation's store.
    void ApplySettings(const CRegEditClass& store) const;

private:
    sim::Scenario scenario_;
    std::filesystem::path runFolder_;
    std::shared_ptr<sim::VirtualController> controller_;
    std::shared_ptr<sim::VirtualBridge> bridge_;
    SimUsbBackend usb_;
    std::shared_ptr<HidBackend> hid_;
    sim::SimKeyboardScanner keyboard_;
    sim::SimSerialScanner serial_;
};

}  // namespace zx
