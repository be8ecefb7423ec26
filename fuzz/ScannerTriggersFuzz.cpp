// What scanners send, into the trigger logic the way the station's scanner input gives it there:
// key events of a keyboard (Linux key codes through the XKB translation of a US layout, keys as
// any reader may deliver them, text typed as the simulator types it, the main window's
// key-downs) and batches of bytes from the COM port, under scanner settings and trigger
// expressions taken from the input and changed between events. Every record asked for must be
// one the settings allow: a text match only in text-match mode and with a text the expression
// finds, a control-character record only in control-character mode with a flag set, COM data
// only while the COM port is the scanner, and no code longer than its buffer; TAB, ENTER, ESC
// and SPACE never reach the main window.
//
// The input is a script, one event a line (see the seed corpus):
//   settings CONNECT MODE TYPE FLAG COMNUM PORTS OPEN COMNAME|- EXPRESSION
//   key CODE [REPEAT] | up CODE | locks NUM CAPS | vk VIRTUALKEY [CHARACTER] | type TEXT
//   focus VIRTUALKEY | com BYTES | take
// with \r \n \t \e \0 \\ \xHH in TEXT, BYTES and EXPRESSION.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "device/scanner/UsKeyboard.h"
#include "device/scanner/VirtualKeys.h"
#include "device/scanner/XkbKeyTranslator.h"
#include "records/ScanBuffer.h"
#include "records/scanner/ScanTriggers.h"
#include "records/scanner/ScannerInput.h"

namespace {

using namespace zx::scanner;
using zx::ScanTriggers;

class Keyboard : public zx::KeyboardScannerBackend {
  public:
    void Start(zx::KeyboardScannerListener& listener, const std::string&) override { listener_ = &listener; }
    void Stop() override { listener_ = nullptr; }
    void Press(const zx::ScannerKey& key) const {
        if (listener_ != nullptr) listener_->OnScannerKey(key);
    }

  private:
    zx::KeyboardScannerListener* listener_ = nullptr;
};

class SerialPort : public zx::SerialScannerBackend {
  public:
    // The ports the next listing gives (up to two), and how the next open ends (0 opened, 1 not
    // found, 2 access denied, other: another error).
    void Offer(std::size_t ports, int open) {
        ports_ = std::min<std::size_t>(ports, 2);
        open_ = open;
    }
    std::vector<std::string> AvailablePorts() override {
        std::vector<std::string> ports{"/dev/ttyACM0", "/dev/ttyUSB0"};
        ports.resize(ports_);
        return ports;
    }
    zx::SerialOpenResult Open(const std::string&, DataHandler onData) override {
        using Kind = zx::SerialOpenResult::Kind;
        zx::SerialOpenResult result;
        result.kind = open_ == 0   ? Kind::Opened
                      : open_ == 1 ? Kind::NotFound
                      : open_ == 2 ? Kind::AccessDenied
                                   : Kind::OtherError;
        if (result.Opened()) onData_ = std::move(onData);
        return result;
    }
    void Close() override { onData_ = nullptr; }
    void Receive(std::string_view bytes) const {
        if (onData_) onData_(bytes);
    }

  private:
    std::size_t ports_ = 1;
    int open_ = 0;
    DataHandler onData_;
};

class QuietView : public zx::ScannerInputView {
  public:
    void PortOpenFailed(const std::string&, const std::string&) override {}
    void KeyboardUnreadable(const std::string&) override {}
};

// The settings in force and the records they allow.
class Records : public zx::RecordRequester {
  public:
    void Use(const zx::ScannerSettings& settings) {
        settings_ = settings;
        expression_ = std::make_unique<zx::TriggerExpression>(settings.TriggerString);
    }
    // The event that follows: from the COM port or from keys.
    void Expect(bool serial) { serial_ = serial; }

    void RequestRecord(std::string_view code, std::uint32_t trigger) override {
        if (serial_
                ? settings_.ConnectType != kConnectSerialPort || code.size() > ScanTriggers::kSerialBatchLimit
                : code.size() > 255)
            std::abort();
        if (trigger == ScanTriggers::kCodeTextMatch) {
            if (settings_.TriggerType != kTriggerText || !expression_->FoundIn(code)) std::abort();
        } else if (settings_.TriggerType != kTriggerControl || (settings_.TriggerFlag & 0xF) == 0) {
            std::abort();
        }
    }

  private:
    zx::ScannerSettings settings_;
    std::unique_ptr<zx::TriggerExpression> expression_;
    bool serial_ = false;
};

// "\r", "\n", "\t", "\e", "\0", "\\" and "\xHH" in a line of the script as the bytes they stand for.
std::string Unescaped(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            bytes += c == 'r'   ? '\r'
                     : c == 'n' ? '\n'
                     : c == 't' ? '\t'
                     : c == 'e' ? '\x1b'
                     : c == '0' ? '\0'
                                : c;
        }
    }
    return bytes;
}

// The numbers at the front of `words`, as many as asked for; none when they are not there.
std::optional<std::vector<long long>> Numbers(std::istringstream& words, std::size_t count) {
    std::vector<long long> numbers(count);
    for (long long& n : numbers)
        if (!(words >> n)) return std::nullopt;
    return numbers;
}

// The rest of the line after the next space.
std::string_view Rest(std::string_view line, std::istringstream& words) {
    const auto at = words.tellg();
    if (at < 0 || static_cast<std::size_t>(at) + 1 >= line.size()) return {};
    return line.substr(static_cast<std::size_t>(at) + 1);
}

const std::initializer_list<std::uint32_t> kFocusSwallowed{zx::vk::kTab, zx::vk::kReturn, zx::vk::kEscape,
                                                           zx::vk::kSpace};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    zx::ScanBuffer buffer;
    Records records;
    ScanTriggers triggers(buffer, records);
    Keyboard keyboard;
    SerialPort serial;
    QuietView view;
    zx::ScannerInput scanner(triggers, keyboard, serial, view);
    // Compiling the keymap is most of an input's time: only for scripts with key codes.
    std::optional<zx::XkbKeyTranslator> translator;
    const auto keys = [&translator]() -> zx::XkbKeyTranslator& {
        if (!translator) translator.emplace("us");
        return *translator;
    };

    const auto apply = [&](const zx::ScannerSettings& settings) {
        records.Use(settings);
        triggers.ApplySettings(settings);
        scanner.ConnectionInitialised(settings);
    };
    apply(zx::ScannerSettings{});
    for (std::size_t from = 0; from < script.size();) {
        const std::size_t end = std::min(script.find('\n', from), script.size());
        const std::string_view line = script.substr(from, end - from);
        from = end + 1;
        std::istringstream words{std::string(line)};
        std::string event;
        words >> event;
        records.Expect(event == "com");
        if (event == "settings") {
            // settings CONNECT MODE TYPE FLAG COMNUM PORTS OPEN COMNAME|- EXPRESSION
            const auto n = Numbers(words, 7);
            std::string name;
            if (!n || !(words >> name)) continue;
            zx::ScannerSettings settings;
            settings.ConnectType = static_cast<std::int32_t>((*n)[0]);
            settings.HIDMode = static_cast<std::int32_t>((*n)[1]);
            settings.TriggerType = static_cast<std::int32_t>((*n)[2]);
            settings.TriggerFlag = static_cast<std::int32_t>((*n)[3]);
            settings.COMNum = static_cast<std::int32_t>((*n)[4]);
            serial.Offer(static_cast<std::size_t>((*n)[5]), static_cast<int>((*n)[6]));
            settings.COMName = name == "-" ? "" : name;
            settings.TriggerString = Unescaped(Rest(line, words));
            apply(settings);
        } else if (event == "key") {  // key CODE [REPEAT]: a Linux key code goes down
            const auto n = Numbers(words, 1);
            if (!n) continue;
            long long repeat = 0;
            words >> repeat;
            keyboard.Press(keys().KeyDown(static_cast<unsigned>((*n)[0]), repeat != 0));
        } else if (event == "up") {  // up CODE
            if (const auto n = Numbers(words, 1)) keys().KeyUp(static_cast<unsigned>((*n)[0]));
        } else if (event == "locks") {  // locks NUM CAPS
            if (const auto n = Numbers(words, 2)) keys().SetLocks((*n)[0] != 0, (*n)[1] != 0);
        } else if (event == "vk") {  // vk VIRTUALKEY [CHARACTER]: a key as any reader may give it
            const auto n = Numbers(words, 1);
            if (!n) continue;
            zx::ScannerKey key{static_cast<std::uint32_t>((*n)[0]), std::nullopt};
            long long character = 0;
            if (words >> character) key.character = static_cast<char>(character);
            keyboard.Press(key);
        } else if (event == "type") {  // type TEXT: typed on a US keyboard, as the simulator types
            for (const char c : Unescaped(Rest(line, words)))
                if (const std::optional<zx::ScannerKey> key = zx::UsKeyForCharacter(c)) keyboard.Press(*key);
        } else if (event == "focus") {  // focus VIRTUALKEY: a key-down of the main window
            const auto n = Numbers(words, 1);
            if (!n) continue;
            const auto key = static_cast<std::uint32_t>((*n)[0]);
            const bool swallowed = triggers.OnFocusKeyDown(key);
            for (const std::uint32_t always : kFocusSwallowed)
                if (key == always && !swallowed) std::abort();
        } else if (event == "com") {  // com BYTES: one batch from the COM port
            serial.Receive(Unescaped(Rest(line, words)));
        } else if (event == "take") {  // a placement record takes what was typed
            buffer.Take();
        }
    }
    scanner.Shutdown();
    return 0;
}
