#pragma once
// A simulated keyboard-type scanner: types text on a US keyboard into the keyboard path, one
// key-down per character, as the real reader would deliver them. Keys typed while the reader
// is not started reach nobody, like keys typed before the station reads its keyboards.

#include <mutex>
#include <string_view>

#include "device/scanner/KeyboardScannerBackend.h"

namespace zx::sim {

class SimKeyboardScanner : public KeyboardScannerBackend {
  public:
    void Start(KeyboardScannerListener& listener, const std::string& layout) override;
    void Stop() override;

    // On the caller's thread; returns when the keys have been handled.
    void Type(std::string_view text);

  private:
    std::mutex mutex_;  // held while a listener call runs, so Stop() waits for it
    KeyboardScannerListener* listener_ = nullptr;
};

}  // namespace zx::sim
