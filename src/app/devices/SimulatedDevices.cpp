/*
 * Builds the devices of a simulated run from a scenario. The constructor first creates the run
 * folder. It then writes the scenario's touch and key areas and their limits into the virtual
 * controller's registers, and sets canned self-test answers for a shorted line or a power fault.
 * It wires the controller's panel to frame, reference and optional finger-sweep sources, and sets
 * whether the bridge is present. The USB backend wraps the controller and the HID backend wraps
 * the single bridge, so the application reaches these devices through the same backend interfaces
 * it uses for hardware.
 */
#include "app/devices/SimulatedDevices.h"

#include <QStandardPaths>
#include <stdexcept>

#include "sim/backend/SimHidBackend.h"
#include "sim/scenario/ScenarioPanel.h"

namespace zx {

namespace {

constexpr std::uint8_t kTouchScreen = 9;
constexpr std::uint8_t kKeyArray = 15;
constexpr std::uint8_t kPinFaultTest = 0x12;
constexpr std::uint8_t kPinFaultFound = 0x12;
constexpr std::uint8_t kPowerTest = 0x01;
constexpr std::uint8_t kPowerFault = 0x01;

void WriteArea(sim::ControllerRegisterMap& registers, std::uint8_t type, const sim::ScenarioArea& area,
               std::uint8_t enableBits) {
    // An address of 0 means the register map has no entry for this type, so nothing is written.
    const std::uint16_t address = registers.address(type);
    if (address == 0) return;
    // The block is eight bytes: the enable bits (or 0 when the area is off), x origin, y origin, x
    // size, y size, a 0 byte, gain and 255. The casts keep only the low 8 bits of each scenario
    // value.
    const std::array<std::uint8_t, 8> block{
        static_cast<std::uint8_t>(area.enable ? enableBits : 0), static_cast<std::uint8_t>(area.xOrigin),
        static_cast<std::uint8_t>(area.yOrigin),                 static_cast<std::uint8_t>(area.xSize),
        static_cast<std::uint8_t>(area.ySize),                   0,
        static_cast<std::uint8_t>(area.gain),                    255};
    registers.write(address, block);
}

// The area's limits in the self test's signal-limit entry of instance 0.
void WriteLimits(sim::ControllerRegisterMap& registers, std::uint8_t type, const sim::ScenarioArea& area) {
    const std::uint16_t entry = registers.signalLimitAddress(type);
    if (entry == 0) return;
    // Writes the upper limit, then the lower, each as two bytes with the low byte first. An upper
    // limit of 0x0312 is written as 0x12, 0x03.
    const std::array<std::uint8_t, 4> limits{
        static_cast<std::uint8_t>(area.upper & 0xFF), static_cast<std::uint8_t>((area.upper >> 8) & 0xFF),
        static_cast<std::uint8_t>(area.lower & 0xFF), static_cast<std::uint8_t>((area.lower >> 8) & 0xFF)};
    registers.write(entry, limits);
}

}  // namespace

std::filesystem::path SimulatedDevices::DefaultRunFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(data.toStdString()) / "Zentrix2" / "simulation";
}

// The initialisers rely on declaration order: runFolder_ is set before bridge_ uses it, and
// controller_ is set before usb_ wraps it. Reordering those members would hand them empty values.
SimulatedDevices::SimulatedDevices(const sim::Scenario& scenario, std::filesystem::path runFolder)
    : scenario_(scenario),
      runFolder_(std::move(runFolder)),
      controller_(std::make_shared<sim::VirtualController>(scenario.identity)),
      bridge_(std::make_shared<sim::VirtualBridge>(runFolder_ / "bridge.json")),
      usb_(controller_),
      hid_(std::make_shared<SimHidBackend>(std::vector<std::shared_ptr<sim::VirtualBridge>>{bridge_})) {
    std::error_code error;
    std::filesystem::create_directories(runFolder_, error);
    // Throws with the folder and the system's reason, which StationDevices documents as a message
    // for the user.
    if (error) throw std::runtime_error("cannot create the simulation folder " + runFolder_.string() + ": " + error.message());

    controller_->setReportInterval(std::chrono::microseconds(scenario.reportIntervalUs));
    controller_->configure([&](sim::ControllerRegisterMap& registers) {
        WriteArea(registers, kTouchScreen, scenario.touch, 0x83);
        WriteArea(registers, kKeyArray, scenario.keys, 0x01);
        WriteLimits(registers, kTouchScreen, scenario.touch);
        WriteLimits(registers, kKeyArray, scenario.keys);
        if (scenario.corruptCrc) registers.corruptCrc();
    });
    if (scenario.shortedLine) {
        const sim::ShortedLine& line = *scenario.shortedLine;
        // The answer gives the fault code, the line kind, and then the line's coordinates
        // one-based (x + 1, y + 1).
        controller_->setSelfTestAnswer(kPinFaultTest, {kPinFaultFound, static_cast<std::uint8_t>(line.kind),
                                                       static_cast<std::uint8_t>(line.x + 1),
                                                       static_cast<std::uint8_t>(line.y + 1)});
    }
    if (scenario.powerFault) controller_->setSelfTestAnswer(kPowerTest, {kPowerFault});
    const auto start = sim::ScenarioPanel::Clock::now();
    // Both source lambdas share the panel, so it lives as long as the controller keeps either of
    // them. Each frame is produced for the moment of the call.
    auto panel = std::make_shared<sim::ScenarioPanel>(scenario, start);
    controller_->panel().setSource([panel] { return panel->Frame(sim::ScenarioPanel::Clock::now()); });
    controller_->panel().setReferenceSource([panel] { return panel->References(); });
    if (scenario.fingerSweep) {
        // The sweep shares the panel's start time, so each of its frames follows the milliseconds
        // elapsed since construction.
        controller_->panel().setSignalSource([sweep = sim::FingerSweep(*scenario.fingerSweep), start] {
            return sweep.Frame(
                std::chrono::duration_cast<std::chrono::milliseconds>(sim::ScenarioPanel::Clock::now() - start));
        });
    }
    bridge_->setPresent(scenario.bridgePresent);
}

QString SimulatedDevices::StoreFile() const {
    return QString::fromStdString((runFolder_ / "Zentrix2.ini").string());
}

void SimulatedDevices::ApplySettings(const CRegEditClass& store) const {
    for (const auto& [key, values] : scenario_.settings.items()) {
        std::string path = "Software\\Zentrx2\\" + key;
        // Slashes in a scenario key become backslashes, so a nested key maps to the store's
        // backslash-separated path.
        for (char& c : path) c = c == '/' ? '\\' : c;
        for (const auto& [name, value] : values.items()) {
            // Integers are written as DWORDs and strings as strings; any other JSON type is left
            // out.
            if (value.is_number_integer()) {
                store.WriteDword(path, name, value.get<std::int32_t>());
            } else if (value.is_string()) {
                store.WriteString(path, name, value.get<std::string>());
            }
        }
    }
}

}  // namespace zx
