// The record tone on a machine that may have no sound card: queuing never blocks and the
// tone thread ends with its owner.

#include <gtest/gtest.h>

#include "records/AlsaTone.h"

namespace zx {
namespace {

TEST(AlsaTone, BurstsOfTonesQueueAndEndWithTheOwner) {
    for (int round = 0; round < 3; ++round) {
        AlsaTone tone;
        for (int i = 0; i < 20; ++i) tone.Sound();
    }
}

}  // namespace
}  // namespace zx
