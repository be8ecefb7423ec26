/*
 * Keeps the message-wait stop flag in an atomic, so any thread may set or read it.
 */
#include "device/controller/MessageWaitStop.h"

#include <atomic>

namespace zx {

namespace {
std::atomic<bool> gStop{false};
}

void SetMessageWaitStop(bool stop) { gStop = stop; }
bool MessageWaitStopRequested() { return gStop; }

}  // namespace zx
