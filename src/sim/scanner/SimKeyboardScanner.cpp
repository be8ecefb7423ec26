/*
 * Turns typed text into key-downs for one listener, under a mutex shared by Start, Stop and Type.
 */
#include "sim/scanner/SimKeyboardScanner.h"

#include "device/scanner/UsKeyboard.h"

namespace zx::sim {

void SimKeyboardScanner::Start(KeyboardScannerListener& listener, const std::string&) {
    std::lock_guard lock(mutex_);
    // A second Start keeps the first listener until Stop clears it.
    if (listener_ == nullptr) listener_ = &listener;
}

void SimKeyboardScanner::Stop() {
    std::lock_guard lock(mutex_);
    listener_ = nullptr;
}

void SimKeyboardScanner::Type(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (listener_ == nullptr) return;
    // Characters with no US key are skipped.
    for (const char c : text)
        if (const std::optional<ScannerKey> key = UsKeyForCharacter(c)) listener_->OnScannerKey(*key);
}

}  // namespace zx::sim
