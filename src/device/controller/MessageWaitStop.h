#pragma once
// The process-wide stop flag of the message wait: while it is set, every wait for controller
// messages ends at once with 0. Whoever sets it clears it again.

namespace zx {

void SetMessageWaitStop(bool stop);
bool MessageWaitStopRequested();

}  // namespace zx
