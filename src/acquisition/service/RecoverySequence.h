#pragma once
// Puts the tester's controller back into one of its two factory configurations and backs it up
// into the controller's non-volatile memory:
//   old generation: T9 and T7 for the older tester, both areas, the T9 limits, back up;
//   new generation: both areas, the T9 limits, back up, T46 for the faster tester, back up.
// The areas are written as fixed blocks (their other bytes 0), so the result does not depend
// on what the controller held before.
//
// Stops at the first controller operation that fails: a configuration the controller never
// took must not be reported as done.

#include <cstdint>
#include <string>

#include "device/controller/ObjectProtocol.h"

namespace zx::service {

enum class Generation { Old, New };

struct RecoveryOutcome {
    int code = 0;           // of the operation that failed, 0 when all succeeded
    std::string operation;  // the operation that failed, as the technician is told
    bool Succeeded() const { return code == 0; }
};

class RecoverySequence {
  public:
    // The old generation's configuration only fits firmware before this version byte.
    static constexpr std::uint8_t kNewFirmwareVersion = 0x12;
    static constexpr int kT46Bytes = 11;

    explicit RecoverySequence(ObjectProtocol& protocol) : protocol_(protocol) {}

    RecoveryOutcome Run(Generation generation);

    static bool OldGenerationAllowed(std::uint8_t versionByte) { return versionByte < kNewFirmwareVersion; }
    // "初始化成功！", "新版本高速版本初始化成功！", or which operation failed with its code.
    static std::string Message(Generation generation, const RecoveryOutcome& outcome);

  private:
    RecoveryOutcome SwitchToOld();
    RecoveryOutcome SwitchToNew();
    int WriteAreas();

    ObjectProtocol& protocol_;
};

}  // namespace zx::service
