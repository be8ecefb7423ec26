#pragma once
// The scanner's devices on the station: the keyboard reader, started the first time a
// controller connection is initialised and kept until the station closes, whatever the
// settings; and the COM port, (re)opened at each controller connection initialisation with the
// settings just loaded (changes made in between reach the port only there). Both feed the
// trigger logic.
//
// Choosing the port: COMName when it is set and the port exists, whether the port list holds it
// or not (a pty, a /dev/serial/by-id link); otherwise entry COMNum of the port list, lowered to
// the last entry when it lies beyond the list. A negative COMNum (stored with an empty port
// list) chooses no port by index, and so does an empty list; a stored COMName that is gone is
// then chosen all the same, so that its absence is reported.
//
// A port that does not exist or is in use is reported with the caption "COM InitPort Error" and
// "<port> ERROR_FILE_NOT_FOUND,Error Code:<errno>" or "<port> ERROR_ACCESS_DENIED,Error Code:<errno>";
// other open failures are silent.
//
// Threads: call everything on the thread whose event loop serves the COM port (the window's
// thread, the headless main loop). The view hears of unreadable keyboards on the reader's thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/scanner/KeyboardScannerBackend.h"
#include "device/scanner/SerialScannerBackend.h"
#include "params/ScannerSettings.h"
#include "records/scanner/ScanTriggers.h"

namespace zx {

class ScannerInputView {
  public:
    virtual ~ScannerInputView() = default;
    virtual void PortOpenFailed(const std::string& caption, const std::string& text) = 0;
    // Called on the keyboard reader's thread.
    virtual void KeyboardUnreadable(const std::string& message) = 0;
};

class ScannerInput : private KeyboardScannerListener {
  public:
    static constexpr const char* kPortErrorCaption = "COM InitPort Error";
    static constexpr const char* kDefaultKeyboardLayout = "us";

    ScannerInput(ScanTriggers& triggers, KeyboardScannerBackend& keyboard, SerialScannerBackend& serial,
                 ScannerInputView& view);
    ~ScannerInput() override;
    ScannerInput(const ScannerInput&) = delete;
    ScannerInput& operator=(const ScannerInput&) = delete;

    // The settings a controller connection initialisation has just loaded.
    void ConnectionInitialised(const ScannerSettings& settings);
    // Stops the keyboard reader and closes the port; nothing reaches the triggers afterwards.
    void Shutdown();

    // Whether a port name leads to a device file; a by-id link of an unplugged device does not.
    using PortPresent = std::function<bool(const std::string& port)>;
    static bool PortExists(const std::string& port);

    // The port to open for `settings` among `ports`; none when no port is chosen.
    static std::optional<std::string> ChoosePort(const ScannerSettings& settings,
                                                 const std::vector<std::string>& ports,
                                                 const PortPresent& present = &ScannerInput::PortExists);
    // The operator's message for a failed open; none for failures that stay silent.
    static std::optional<std::string> PortErrorText(const std::string& port, const SerialOpenResult& result);

  private:
    void OnScannerKey(const ScannerKey& key) override { triggers_.OnWatchedKey(key); }
    void OnKeyboardUnreadable(const std::string& message) override { view_.KeyboardUnreadable(message); }

    ScanTriggers& triggers_;
    KeyboardScannerBackend& keyboard_;
    SerialScannerBackend& serial_;
    ScannerInputView& view_;
    bool keyboardStarted_ = false;
    bool shutDown_ = false;
};

}  // namespace zx
