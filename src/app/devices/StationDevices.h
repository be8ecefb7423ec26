#pragma once
// The device backends a station runs on: the real libraries (libusb, hidapi) and the
// station's own settings store, or, with --simulate, the virtual devices of a scenario and the
// simulation's own folder.

#include <filesystem>
#include <memory>

#include <QString>

#include "app/devices/SimulatedDevices.h"
#include "app/StartupOptions.h"
#include "device/backend/HidBackend.h"
#include "device/backend/UsbBackend.h"
#include "device/scanner/KeyboardScannerBackend.h"
#include "device/scanner/SerialScannerBackend.h"

namespace zx {

class StationDevices {
public:
    // Throws std::runtime_error (scenario file, simulation folder) with a message for the user.
    explicit StationDevices(const StartupOptions& options);

    UsbBackend& Usb() { return simulated_ ? simulated_->Usb() : *usb_; }
    std::shared_ptr<HidBackend> Hid() { return hid_; }
    // The scanner's devices: every keyboard through evdev and the serial ports, or the
    // scenario's simulated scanners.
    KeyboardScannerBackend& Keyboard() { return simulated_ ? simulated_->Keyboard() : *keyboard_; }
    SerialScannerBackend& Serial() { return simulated_ ? simulated_->Serial() : *serial_; }
    const QString& StoreFile() const { return storeFile_; }
    // Where record files go: the current directory, or the simulation's folder.
    std::filesystem::path RecordFolder() const;
    // The station's records database file: in the station's data folder
    // ($XDG_DATA_HOME/Zentrix2), or in the simulation's folder.
    std::filesystem::path DatabaseFile() const;
    // The same, and the settings store, for options without devices (command-line tools).
    static std::filesystem::path DatabaseFileFor(const StartupOptions& options);
    static QString StoreFileFor(const StartupOptions& options);
    // The virtual devices of a simulated run; null on real hardware.
    SimulatedDevices* Simulated() { return simulated_.get(); }

private:
    std::unique_ptr<SimulatedDevices> simulated_;
    std::unique_ptr<UsbBackend> usb_;
    std::shared_ptr<HidBackend> hid_;
    std::unique_ptr<KeyboardScannerBackend> keyboard_;
    std::unique_ptr<SerialScannerBackend> serial_;
    QString storeFile_;
};

}  // namespace zx
