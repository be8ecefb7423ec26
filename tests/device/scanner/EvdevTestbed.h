#pragma once
// A umockdev test bed in which virtual keyboards appear as input devices with /dev/input/eventN
// nodes, so that the real udev, libevdev and reading code find, open and read them. The node's
// ioctls describe a keyboard with the digit, letter, Shift and ENTER keys; a read gives the key
// events the test has typed, and fails with EAGAIN when none wait, as on a real event node.
//
// Create the test bed before the reader starts. Keeps GLib out of the header.

#include <memory>
#include <string>

namespace zx::test {

class EvdevTestbed {
  public:
    EvdevTestbed();
    ~EvdevTestbed();
    EvdevTestbed(const EvdevTestbed&) = delete;
    EvdevTestbed& operator=(const EvdevTestbed&) = delete;

    // Adds keyboard number `index` (its node /dev/input/event<index>); returns its sysfs path.
    std::string AddKeyboard(int index);
    // Tells udev's monitors that the keyboard arrived or went away.
    void Announce(const std::string& sysfsPath, bool added);
    // Queues a key event (1 pressed, 0 released) and its SYN_REPORT on keyboard `index`.
    void Key(int index, unsigned code, int value);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zx::test
