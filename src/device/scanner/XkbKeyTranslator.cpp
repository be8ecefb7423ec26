/*
 * Turns Linux key events into ScannerKeys through an xkbcommon keymap and state that each object
 * owns. The constructor compiles the layout and creates the state, or throws. KeyDown reads the
 * key's symbol and character before it records the press, and KeyUp records the release. SetLocks
 * replaces only the locked modifiers. Every modifier press needs its KeyUp, or that modifier stays
 * held for later keys.
 */
#include "device/scanner/XkbKeyTranslator.h"

#include <xkbcommon/xkbcommon.h>

#include <stdexcept>

#include "device/scanner/EvdevKeyMap.h"

namespace zx {

namespace {
// XKB key codes are the Linux codes shifted by 8.
constexpr unsigned kXkbOffset = 8;
}  // namespace

void XkbKeyTranslator::Deleters::operator()(xkb_context* p) const {
    xkb_context_unref(p);
}
void XkbKeyTranslator::Deleters::operator()(xkb_keymap* p) const {
    xkb_keymap_unref(p);
}
void XkbKeyTranslator::Deleters::operator()(xkb_state* p) const {
    xkb_state_unref(p);
}

XkbKeyTranslator::XkbKeyTranslator(const std::string& layout)
    : context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)) {
    if (!context_) throw std::runtime_error("xkbcommon: no context");
    // Rules "evdev", model "pc105", the given layout, and an empty variant and options.
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), "", ""};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap_)
        throw std::runtime_error("xkbcommon: keyboard layout \"" + layout + "\" cannot be compiled");
    state_.reset(xkb_state_new(keymap_.get()));
    if (!state_) throw std::runtime_error("xkbcommon: no keyboard state");
}

XkbKeyTranslator::~XkbKeyTranslator() = default;

ScannerKey XkbKeyTranslator::KeyDown(unsigned code, bool repeat) {
    // Linux KEY_A (30) becomes XKB keycode 38.
    const xkb_keycode_t key = code + kXkbOffset;
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state_.get(), key);
    // The keysym follows the current lock state, so the same keypad key counts as a keypad digit
    // only when the layout gives it a KP_ digit symbol under that state.
    const bool keypadDigit = symbol >= XKB_KEY_KP_0 && symbol <= XKB_KEY_KP_9;
    ScannerKey result{VirtualKeyFromEvdev(code, keypadDigit), std::nullopt};
    // Control characters count too (Ctrl+letter, like the system's own key translation).
    const std::uint32_t character = xkb_state_key_get_utf32(state_.get(), key);
    // 0 means the key types nothing. Code points from 0x80 up do not fit the 8-bit character, so
    // such a key is reported without one.
    if (character != 0 && character < 0x80) result.character = static_cast<char>(character);
    // The state changes only after the key has been read, so a Shift press types nothing itself
    // and only shifts the keys after it. A repeat is skipped so a held key is not pressed twice.
    if (!repeat) xkb_state_update_key(state_.get(), key, XKB_KEY_DOWN);
    return result;
}

void XkbKeyTranslator::KeyUp(unsigned code) {
    xkb_state_update_key(state_.get(), code + kXkbOffset, XKB_KEY_UP);
}

void XkbKeyTranslator::SetLocks(bool numLock, bool capsLock) {
    xkb_mod_mask_t locked = 0;
    const auto add = [&](const char* name, bool on) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap_.get(), name);
        // A modifier the keymap lacks is left out. Otherwise its keymap index picks the bit: index
        // 4 gives 0x10.
        if (on && index != XKB_MOD_INVALID) locked |= xkb_mod_mask_t{1} << index;
    };
    add(XKB_MOD_NAME_NUM, numLock);
    add(XKB_MOD_NAME_CAPS, capsLock);
    const auto depressed = xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED);
    const auto latched = xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED);
    // Depressed and latched modifiers carry over and locked ones are replaced. The three zero
    // layout arguments put the state back on the keymap's first layout group.
    xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, 0);
}

}  // namespace zx
