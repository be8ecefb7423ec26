#pragma once
// The seam of keyboard-type scanners: a reader of every keyboard's key-down events, system-wide,
// that never takes the keys away from the programs they are typed into. The evdev reader is the
// real one; the simulator types a scenario's scans.

#include <string>

#include "device/scanner/ScannerKey.h"

namespace zx {

class KeyboardScannerListener {
  public:
    virtual ~KeyboardScannerListener() = default;
    // On the reader's own thread, one call per key-down, in the order the keys were pressed.
    virtual void OnScannerKey(const ScannerKey& key) = 0;
    // No keyboard can be read (permissions): said once per cause, with what the user can do.
    virtual void OnKeyboardUnreadable(const std::string& message) = 0;
};

class KeyboardScannerBackend {
  public:
    virtual ~KeyboardScannerBackend() = default;
    // Starts reading, typing characters with the XKB keyboard layout `layout` ("us"); a second
    // start while it runs does nothing. `listener` must outlive Stop().
    virtual void Start(KeyboardScannerListener& listener, const std::string& layout) = 0;
    // Returns when no listener call runs any more.
    virtual void Stop() = 0;
};

}  // namespace zx
