#pragma once
// The bridge's command exchanges on top of the raw report I/O. Every command is a header report
// (0xAA 0x55 <command>), the command's further reports and, for some, one answer; the
// transport lock keeps all reports of one command together on the wire.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "device/bridge/hiddata.h"

namespace zx {

class CUSBHardWare : public hiddata {
  public:
    using Block = std::array<std::uint8_t, 64>;

    explicit CUSBHardWare(std::shared_ptr<HidBackend> backend);
    ~CUSBHardWare() override;

    // 1 until a bridge has been opened, and again after a failed open or a close.
    std::uint32_t notConnected() const { return notConnected_.load(); }

  protected:
    // Each returns a code of zx::bridge::result. A command stops at the first report the device
    // refuses; an answer that does not come within the read time-out leaves `out` untouched.
    int blockWrite(std::uint8_t block, const Block& data);
    int blockRead(std::uint8_t block, Block& out);
    int statusRead(Block& out);
    int statusWrite(const Block& status);
    int outputControl(std::uint8_t value, std::uint8_t selector);

    std::recursive_mutex& transportLock() { return transportLock_; }
    void setNotConnected(std::uint32_t value) { notConnected_.store(value); }

  private:
    static HidReport header(std::uint8_t command);
    int readAnswer(Block* out);

    std::atomic<std::uint32_t> notConnected_{1};
    std::recursive_mutex transportLock_;
};

}  // namespace zx
