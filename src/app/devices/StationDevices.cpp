/*
 * Chooses between the real device backends and a simulated run, based on the startup options. On
 * real hardware the constructor creates the libusb, hidapi, evdev and serial scanner backends and
 * uses the default settings store. With --simulate it builds SimulatedDevices and leaves the
 * direct USB, keyboard and serial members null, so those accessors route through the simulation
 * instead. The static ...For helpers rebuild the same database and store paths from the options
 * alone, and they must agree with the paths the constructor and SimulatedDevices choose.
 */
#include "app/devices/StationDevices.h"

#include <QStandardPaths>

#include "device/backend/HidapiBackend.h"
#include "device/backend/LibusbBackend.h"
#include "device/scanner/EvdevKeyboardReader.h"
#include "device/scanner/QtSerialScanner.h"
#include "params/CRegEditClass.h"

namespace zx {

namespace {

constexpr const char* kDatabaseFileName = "records.sqlite";

std::filesystem::path SimulationFolderOf(const StartupOptions& options) {
    return options.simulationFolder.isEmpty() ? SimulatedDevices::DefaultRunFolder()
                                              : std::filesystem::path(options.simulationFolder.toStdString());
}

std::filesystem::path StationDataFolder() {
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString()) /
           "Zentrix2";
}

}  // namespace

StationDevices::StationDevices(const StartupOptions& options) {
    if (!options.simulate) {
        usb_ = std::make_unique<LibusbBackend>();
        hid_ = std::make_shared<HidapiBackend>();
        keyboard_ = std::make_unique<EvdevKeyboardReader>();
        serial_ = std::make_unique<QtSerialScanner>();
        storeFile_ = CRegEditClass::DefaultStoreFile();
        return;
    }
    const sim::Scenario scenario =
        options.scenarioFile.isEmpty() ? sim::Scenario{} : sim::LoadScenario(options.scenarioFile.toStdString());
    const std::filesystem::path folder = SimulationFolderOf(options);
    simulated_ = std::make_unique<SimulatedDevices>(scenario, folder);
    hid_ = simulated_->Hid();
    storeFile_ = simulated_->StoreFile();
    // Every simulated start writes the scenario's settings into the simulation's store file.
    simulated_->ApplySettings(CRegEditClass(storeFile_));
}

std::filesystem::path StationDevices::RecordFolder() const {
    return simulated_ ? simulated_->RunFolder() : std::filesystem::current_path();
}

std::filesystem::path StationDevices::DatabaseFile() const {
    return simulated_ ? simulated_->RunFolder() / kDatabaseFileName : StationDataFolder() / kDatabaseFileName;
}

std::filesystem::path StationDevices::DatabaseFileFor(const StartupOptions& options) {
    // SimulationFolderOf gives the same folder the constructor hands to SimulatedDevices, so this
    // path equals DatabaseFile() for a station started with the same options.
    return (options.simulate ? SimulationFolderOf(options) : StationDataFolder()) / kDatabaseFileName;
}

QString StationDevices::StoreFileFor(const StartupOptions& options) {
    // This is the same file name that SimulatedDevices::StoreFile builds inside its run folder.
    if (options.simulate) return QString::fromStdString((SimulationFolderOf(options) / "Zentrix2.ini").string());
    return CRegEditClass::DefaultStoreFile();
}

}  // namespace zx
