#pragma once
// Keyboard-type scanners system-wide: the key-down events of every keyboard, read through
// libevdev from /dev/input/event*, found with udev and followed with its monitor, so a scanner
// plugged in later is read too and one unplugged is dropped. The devices are never grabbed:
// every program goes on receiving its keys. Each keyboard's own modifier keys decide what its
// keys type (XkbKeyTranslator), in the configured XKB layout.
//
// Reading /dev/input/event* needs read permission, which desktop users usually lack. When
// keyboards exist but none can be opened, the listener hears it once, with what to do; the
// reader then only waits for devices to change and never retries in a loop.
//
// One thread reads every device; it ends with Stop() or the reader's destruction.

#include <memory>
#include <string>
#include <thread>

#include "device/scanner/KeyboardScannerBackend.h"

namespace zx {

class EvdevKeyboardReader : public KeyboardScannerBackend {
  public:
    static constexpr const char* kUnreadableMessage =
        "无法读取键盘设备（/dev/input/event*），键盘侦测模式的扫描枪不会触发测试记录。"
        "请将当前用户加入 input 组（sudo usermod -aG input $USER，重新登录后生效），"
        "或为扫描枪添加 udev 规则（例如 KERNEL==\"event*\", SUBSYSTEM==\"input\", "
        "ATTRS{idVendor}==\"VVVV\", MODE=\"0640\", GROUP=\"input\"）。";

    EvdevKeyboardReader() = default;
    ~EvdevKeyboardReader() override;

    void Start(KeyboardScannerListener& listener, const std::string& layout) override;
    void Stop() override;

  private:
    class Devices;

    void Run(KeyboardScannerListener& listener, const std::string& layout);

    int wakeFd_ = -1;  // eventfd that ends the thread's wait
    std::thread thread_;
};

}  // namespace zx
