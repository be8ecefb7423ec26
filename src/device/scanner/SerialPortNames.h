#pragma once
// Stable names of serial ports. Linux numbers serial devices in the order they appear, so a
// scanner replugged while its old node is still held comes back under another kernel name
// (/dev/ttyACM0 becomes /dev/ttyACM1). udev gives each one a link named after the device itself
// in /dev/serial/by-id, which survives a replug: that is the name worth storing.

#include <filesystem>
#include <string>

namespace zx {

class SerialPortNames {
  public:
    static constexpr const char* kDefaultByIdFolder = "/dev/serial/by-id";

    explicit SerialPortNames(std::filesystem::path byIdFolder = kDefaultByIdFolder);

    // The link in the by-id folder that leads to `port`; `port` itself when none does (no such
    // folder, a port without a by-id link such as a pty or a built-in UART).
    std::string StableName(const std::string& port) const;
    // Whether the two names lead to the same device file (a by-id link and its kernel name).
    static bool SamePort(const std::string& a, const std::string& b);

  private:
    std::filesystem::path byIdFolder_;
};

}  // namespace zx
