/*
 * Turns the three scanner paths into record requests. Every handler first copies the settings
 * through Current() and works on that copy, so a settings change never alters an event already in
 * progress. The two keyboard paths append printable characters to the shared ScanBuffer, which may
 * send the code itself on a text match, while control keys take the buffer whole through
 * SendBuffer. COM batches never touch the buffer: each batch is judged and sent on its own.
 */
#include "records/scanner/ScanTriggers.h"

#include <array>

#include "device/scanner/VirtualKeys.h"

namespace zx {

namespace {

using namespace scanner;

// The control-character flags in the order their records are sent.
struct FlagRule {
    // Bit tested against the settings' TriggerFlag.
    std::int32_t flag;
    char serialCharacter;      // COM: the batch contains it
    std::uint32_t watchedKey;  // keyboard watch: this key went down
    std::uint32_t code;
};
// Order matters here: CRLF and CR both watch ENTER and '\r', so with both flags set one ENTER
// sends two requests, the first with the code and the second with an empty buffer.
constexpr std::array<FlagRule, 4> kFlagRules{{
    {kFlagCrLf, '\r', vk::kReturn, ScanTriggers::kCodeCrLf},
    {kFlagCr, '\r', vk::kReturn, ScanTriggers::kCodeCr},
    {kFlagTab, '\t', vk::kTab, ScanTriggers::kCodeTab},
    {kFlagSpace, ' ', vk::kSpace, ScanTriggers::kCodeSpace},
}};

// The focus path's keys: which flag each fires, with which code, and whether the key-down is
// swallowed whatever the settings are.
struct FocusRule {
    std::uint32_t key;
    std::int32_t flag;
    std::uint32_t code;
    bool swallowed;
};
// The loop stops at the first rule whose key matches, so a key uses at most one rule. TAB, ENTER
// and SPACE all send kCodeCrLf, and only the line-feed key sends kCodeCr and stays unswallowed.
constexpr std::array<FocusRule, 4> kFocusRules{{
    {vk::kTab, kFlagTab, ScanTriggers::kCodeCrLf, true},
    {vk::kLineFeed, kFlagCr, ScanTriggers::kCodeCr, false},
    {vk::kReturn, kFlagCrLf, ScanTriggers::kCodeCrLf, true},
    {vk::kSpace, kFlagSpace, ScanTriggers::kCodeCrLf, true},
}};

// Passed to ScanBuffer on each append.
constexpr std::size_t kBufferLimit = 255;

// A serial number may hold any printable ASCII character ("SN-20/24.x", "AB:C/D?12").
bool IsCodeCharacter(std::optional<char> character) {
    // A key that types nothing (nullopt) is never appended. The range runs from space to '~', so a
    // space is a code character.
    return character && *character >= 0x20 && *character <= 0x7E;
}

}  // namespace

ScanTriggers::ScanTriggers(ScanBuffer& buffer, RecordRequester& records)
    : buffer_(buffer), records_(records) {
    // Applying default settings at construction leaves live_.expression non-null before any event,
    // and AppendCharacter and OnSerialData dereference it without a check.
    ApplySettings(ScannerSettings{});
}

void ScanTriggers::ApplySettings(const ScannerSettings& settings) {
    std::lock_guard lock(mutex_);
    live_.connectType = settings.ConnectType;
    live_.keyboardMode = settings.HIDMode;
    live_.triggerType = settings.TriggerType;
    live_.triggerFlag = settings.TriggerFlag;
    // Compiled once per expression, not per character.
    if (!live_.expression || live_.expression->Source() != settings.TriggerString)
        live_.expression = std::make_shared<const TriggerExpression>(settings.TriggerString);
}

// Returns a copy so the lock is held only while copying; no lock is held while requests are sent.
ScanTriggers::Live ScanTriggers::Current() const {
    std::lock_guard lock(mutex_);
    return live_;
}

void ScanTriggers::SendBuffer(std::uint32_t code) {
    // Per the header, Take leaves the buffer empty, so a second flag on the same event sends an
    // empty code.
    records_.RequestRecord(buffer_.Take(), code);
}

void ScanTriggers::AppendCharacter(char character, const Live& live) {
    const bool textMatch = live.triggerType == kTriggerText;
    // The predicate runs inside ScanBuffer after the character is added; a returned code means the
    // expression matched.
    const std::optional<std::string> code = buffer_.AppendCharacter(
        character, kBufferLimit,
        [&](std::string_view text) { return textMatch && live.expression->FoundIn(text); });
    if (code) records_.RequestRecord(*code, kCodeTextMatch);
}

void ScanTriggers::OnWatchedKey(const ScannerKey& key) {
    const Live live = Current();
    // Control flags on this path depend only on the watch mode, not on ConnectType; appending
    // further down also needs a keyboard connection.
    if (live.keyboardMode == kKeyboardWatch && live.triggerType == kTriggerControl) {
        for (const FlagRule& rule : kFlagRules) {
            if ((live.triggerFlag & rule.flag) != 0 && key.virtualKey == rule.watchedKey)
                SendBuffer(rule.code);
        }
    }
    if (!IsCodeCharacter(key.character)) return;
    if (live.connectType == kConnectKeyboard && live.keyboardMode == kKeyboardWatch)
        AppendCharacter(*key.character, live);
}

bool ScanTriggers::OnFocusKeyDown(std::uint32_t virtualKey, std::optional<char> character) {
    const Live live = Current();
    const bool focusKeyboard = live.connectType == kConnectKeyboard && live.keyboardMode == kKeyboardFocus;
    // The character is appended before the key's flag fires, so a SPACE that types ' ' ends the
    // code it sends.
    if (IsCodeCharacter(character) && focusKeyboard) AppendCharacter(*character, live);

    // ESC is swallowed in every mode; it empties the buffer only for a focus-mode keyboard.
    if (virtualKey == vk::kEscape) {
        if (focusKeyboard) buffer_.Clear();
        return true;
    }
    for (const FocusRule& rule : kFocusRules) {
        if (virtualKey != rule.key) continue;
        // As on the watch path, firing ignores ConnectType.
        if (live.keyboardMode == kKeyboardFocus && live.triggerType == kTriggerControl &&
            (live.triggerFlag & rule.flag) != 0)
            SendBuffer(rule.code);
        // A matched key returns its swallow value whether or not its flag fired.
        return rule.swallowed;
    }
    return false;
}

bool ScanTriggers::SwallowsFocusCharacter(std::uint32_t character) {
    return character == vk::kReturn || character == vk::kEscape || character == vk::kSpace;
}

void ScanTriggers::OnSerialData(std::string_view received) {
    const Live live = Current();
    if (live.connectType != kConnectSerialPort) return;
    // The batch is first capped at kSerialBatchLimit and then cut at the first NUL; with no NUL,
    // find gives npos and substr keeps the whole batch.
    std::string_view batch = received.substr(0, std::min(received.size(), kSerialBatchLimit));
    batch = batch.substr(0, batch.find('\0'));
    if (live.triggerType == kTriggerControl) {
        // Owned copy, cleared after the first request, so only the first matching flag carries the
        // text.
        std::string text(batch);  // the batch goes with the first record, the later ones are empty
        for (const FlagRule& rule : kFlagRules) {
            if ((live.triggerFlag & rule.flag) == 0 ||
                batch.find(rule.serialCharacter) == std::string_view::npos)
                continue;
            records_.RequestRecord(text, rule.code);
            text.clear();
        }
    } else if (live.triggerType == kTriggerText && live.expression->FoundIn(batch)) {
        records_.RequestRecord(batch, kCodeTextMatch);
    }
}

}  // namespace zx
