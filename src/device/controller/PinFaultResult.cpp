/*
 * Keeps the last pin-fault result under a mutex, so storing and reading threads each see a whole
 * result.
 */
#include "device/controller/PinFaultResult.h"

#include <mutex>

namespace zx {

namespace {
std::mutex gMutex;
PinFaultResult gResult;
}  // namespace

void StorePinFault(const PinFaultResult& result) {
    std::lock_guard lock(gMutex);
    gResult = result;
}

PinFaultResult LastPinFault() {
    std::lock_guard lock(gMutex);
    return gResult;
}

}  // namespace zx
