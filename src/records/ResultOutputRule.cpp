/*
 * VerdictStable judges stability from the grid's counters, and ResultOutputFor uses it only for
 * the verdict that makes the output sound.
 */
#include "records/ResultOutputRule.h"

namespace zx {

bool VerdictStable(std::string_view verdict, std::int32_t passCounter, std::int32_t failCounter,
                   std::int32_t stableFrameCnt) {
    // With StableFrameCnt 3, pass 3 and fail 0 is stable, but pass 5 and fail 1 is not.
    if (verdict == "PASS") return failCounter == 0 && passCounter >= stableFrameCnt;
    if (verdict == "FAIL") return passCounter == 0 && failCounter >= stableFrameCnt;
    return false;
}

std::optional<std::uint8_t> ResultOutputFor(std::string_view verdict, std::uint8_t outputOptions,
                                            std::int32_t passCounter, std::int32_t failCounter,
                                            std::int32_t stableFrameCnt) {
    const bool enabled = (outputOptions & kOutputEnabled) != 0;
    const bool inverted = (outputOptions & kOutputInverted) != 0;
    if (verdict == "PASS") {
        // A PASS sounds only when the output is both enabled and inverted; in every other case it
        // switches the output off at once, whatever its stability.
        if (!(enabled && inverted)) return 0;
        if (VerdictStable(verdict, passCounter, failCounter, stableFrameCnt)) return 1;
        return std::nullopt;
    }
    if (verdict == "FAIL") {
        // A FAIL sounds only when the output is enabled and not inverted.
        if (!(enabled && !inverted)) return 0;
        if (VerdictStable(verdict, passCounter, failCounter, stableFrameCnt)) return 1;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace zx
