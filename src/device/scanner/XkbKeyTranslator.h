#pragma once
// The characters one keyboard types: its key-down and key-up events (Linux KEY_* codes) drive
// an XKB keyboard state of its own, so Shift, CapsLock and NumLock on that keyboard change what
// its next keys type, whatever other keyboards do. The layout is an XKB layout name ("us").

#include <memory>
#include <string>

#include "device/scanner/ScannerKey.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace zx {

class XkbKeyTranslator {
  public:
    // Throws std::runtime_error when the layout cannot be compiled.
    explicit XkbKeyTranslator(const std::string& layout);
    ~XkbKeyTranslator();
    XkbKeyTranslator(const XkbKeyTranslator&) = delete;
    XkbKeyTranslator& operator=(const XkbKeyTranslator&) = delete;

    // The key as the trigger logic sees it, with the character it types before the key itself
    // changes the state (a Shift key types nothing and shifts the next ones). A repeat of a
    // held key types again and leaves the state alone.
    ScannerKey KeyDown(unsigned code, bool repeat = false);
    void KeyUp(unsigned code);
    // The lock state the keyboard shows by its LEDs when it is first read.
    void SetLocks(bool numLock, bool capsLock);

  private:
    struct Deleters {
        void operator()(xkb_context* p) const;
        void operator()(xkb_keymap* p) const;
        void operator()(xkb_state* p) const;
    };
    std::unique_ptr<xkb_context, Deleters> context_;
    std::unique_ptr<xkb_keymap, Deleters> keymap_;
    std::unique_ptr<xkb_state, Deleters> state_;
};

}  // namespace zx
