/*
 * Connects the keyboard reader and the serial port backend to ScanTriggers each time a controller
 * connection is initialised. keyboardStarted_ makes sure the reader starts only once. shutDown_
 * makes Shutdown run at most once, and after it ConnectionInitialised does nothing. The destructor
 * calls Shutdown.
 */
#include "records/scanner/ScannerInput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zx {

ScannerInput::ScannerInput(ScanTriggers& triggers, KeyboardScannerBackend& keyboard,
                           SerialScannerBackend& serial, ScannerInputView& view)
    : triggers_(triggers), keyboard_(keyboard), serial_(serial), view_(view) {}

ScannerInput::~ScannerInput() {
    Shutdown();
}

void ScannerInput::ConnectionInitialised(const ScannerSettings& settings) {
    // Once shut down, a later initialisation reopens nothing.
    if (shutDown_) return;
    if (!keyboardStarted_) {
        keyboardStarted_ = true;
        keyboard_.Start(*this,
                        settings.KeyboardLayout.empty() ? kDefaultKeyboardLayout : settings.KeyboardLayout);
    }
    // The port is closed before any choice is made, so switching to keyboard leaves no port open.
    serial_.Close();
    if (settings.ConnectType != scanner::kConnectSerialPort) return;
    const std::optional<std::string> port = ChoosePort(settings, serial_.AvailablePorts());
    if (!port) return;
    const SerialOpenResult result =
        serial_.Open(*port, [this](std::string_view received) { triggers_.OnSerialData(received); });
    if (const std::optional<std::string> text = PortErrorText(*port, result))
        view_.PortOpenFailed(kPortErrorCaption, *text);
}

void ScannerInput::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    keyboard_.Stop();
    serial_.Close();
}

bool ScannerInput::PortExists(const std::string& port) {
    std::error_code error;
    // The error_code overload turns a filesystem error into false instead of an exception.
    return std::filesystem::exists(port, error);
}

std::optional<std::string> ScannerInput::ChoosePort(const ScannerSettings& settings,
                                                    const std::vector<std::string>& ports,
                                                    const PortPresent& present) {
    const bool named = !settings.COMName.empty();
    if (named && present(settings.COMName)) return settings.COMName;
    if (!ports.empty() && settings.COMNum >= 0) {
        // COMNum is lowered to the last index: COMNum 5 with three ports picks ports[2].
        const auto index = std::min(static_cast<std::size_t>(settings.COMNum), ports.size() - 1);
        return ports[index];
    }
    // A named port that is gone is still returned, so that opening it reports the absence.
    if (named) return settings.COMName;
    return std::nullopt;
}

std::optional<std::string> ScannerInput::PortErrorText(const std::string& port,
                                                       const SerialOpenResult& result) {
    const char* name = nullptr;
    switch (result.kind) {
        case SerialOpenResult::Kind::NotFound:
            name = "ERROR_FILE_NOT_FOUND";
            break;
        case SerialOpenResult::Kind::AccessDenied:
            name = "ERROR_ACCESS_DENIED";
            break;
        // Any other result kind yields no message.
        default:
            return std::nullopt;
    }
    return port + " " + name + ",Error Code:" + std::to_string(result.systemCode);
}

}  // namespace zx
