#pragma once
// The scanner's trigger logic, free of any device: characters and keys from the three scanner
// paths go in, record requests (UM_RECORD_RESULT) come out.
//
// - Keyboard watch (HIDMode 0): every key-down of every keyboard, with the character it types.
//   Control-character triggers fire first (ENTER for the CRLF and CR flags, TAB, SPACE), then
//   the key's character is appended when the scanner is a keyboard (ConnectType 0).
// - Main window focus (HIDMode 1): the window's key-downs with the character they type. The
//   character is appended; then TAB, ENTER, SPACE fire their flags with code 0x100 and the
//   virtual key 10 the CR flag with 0x200; ESC empties the buffer. TAB, ENTER, ESC and SPACE
//   never reach the window.
//   On both keyboard paths a code keeps every printable ASCII character as typed: punctuation
//   ("SN-20/24.x"), the letters' case, keypad digits as digits. (The Windows station kept only
//   keys with a printable virtual-key code, and in focus mode the code itself: serial numbers
//   lost their '-', '/', '.', and keypad digits became letters.)
// - COM port: each batch of received bytes is judged on its own (nothing carries over to the
//   next one); a NUL ends it.
//
// Appending a character: a buffer longer than 255 characters is emptied; in text-match mode
// (TriggerType 0x8000) the expression is searched anywhere in the buffer after each character
// and a match sends the buffer. Append, test and emptying happen under the buffer's one lock.
//
// Several flags matching one event send one request each, in flag order (CRLF, CR, TAB,
// SPACE): the first carries the collected code, the later ones find the buffer empty.
//
// Requests are sent synchronously: the call returns when the record has been handled. Settings
// are read at each event, so a change applies from the next key or batch on. Safe from any
// thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "device/scanner/ScannerKey.h"
#include "params/ScannerSettings.h"
#include "records/RecordRequester.h"
#include "records/ScanBuffer.h"
#include "records/scanner/TriggerExpression.h"

namespace zx {

class ScanTriggers {
  public:
    // Trigger codes sent with a control-character record (the receiver does not use them).
    static constexpr std::uint32_t kCodeCrLf = 0x100;
    static constexpr std::uint32_t kCodeCr = 0x200;
    static constexpr std::uint32_t kCodeTab = 0x400;
    static constexpr std::uint32_t kCodeSpace = 0x800;
    static constexpr std::uint32_t kCodeTextMatch = 0;
    // Characters a COM batch holds at most (a 1024-byte buffer with its end mark).
    static constexpr std::size_t kSerialBatchLimit = 1023;

    ScanTriggers(ScanBuffer& buffer, RecordRequester& records);

    void ApplySettings(const ScannerSettings& settings);

    // Keyboard watch: one key-down of any keyboard.
    void OnWatchedKey(const ScannerKey& key);
    // Main window focus: one key-down of the window and the character it types, if any; true
    // when the key is swallowed.
    bool OnFocusKeyDown(std::uint32_t virtualKey, std::optional<char> character = std::nullopt);
    // Main window focus: character messages of ENTER, ESC and SPACE are swallowed.
    static bool SwallowsFocusCharacter(std::uint32_t character);
    // COM port: one batch of received bytes.
    void OnSerialData(std::string_view received);

  private:
    struct Live {
        std::int32_t connectType = 0;
        std::int32_t keyboardMode = 0;
        std::int32_t triggerType = 0;
        std::int32_t triggerFlag = 0;
        std::shared_ptr<const TriggerExpression> expression;
    };

    Live Current() const;
    void AppendCharacter(char character, const Live& live);
    void SendBuffer(std::uint32_t code);

    ScanBuffer& buffer_;
    RecordRequester& records_;
    mutable std::mutex mutex_;  // guards live_
    Live live_;
};

}  // namespace zx
