#include "app/devices/StationDevices.h"

#include <QStandardPaths>

#include "device/backend/HidapiBackend.h"
#include "device/backend/LibusbBackend.h"
#include "device/scanner/EvdevKeyboardReader.h"
#include "device/scanner/QtSerialScanner.h"
#include "params/CRegEditClass.h"

namespace zx {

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
    const std::filesystem::path folder = options.simulationFolder.isEmpty()
                                             ? SimulatedDevices::DefaultRunFolder()
                                             : std::filesystem::path(options.simulationFolder.toStdString());
    simulated_ = std::make_unique<SimulatedDevices>(scenario, folder);
    hid_ = simulated_->Hid();
    storeFile_ = simulated_->StoreFile();
    simulated_->ApplySettings(CRegEditClass(storeFile_));
}

std::filesystem::path StationDevices::RecordFolder() const {
    return simulated_ ? simulated_->RunFolder() : std::filesystem::current_path();
}

std::filesystem::path StationDevices::DatabaseFile() const {
    if (simulated_) return simulated_->RunFolder() / "records.sqlite";
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(data.toStdString()) / "Zentrix2" / "records.sqlite";
}

}  // namespace zx
