// The sample-limit computation, as the sample limits dialog calls it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/GridTypes.h"

namespace zx::grid {

inline constexpr std::int32_t SAMPLE_BAND_PERCENT = 0;
inline constexpr std::int32_t SAMPLE_BAND_OFFSET = 1;

struct SampleBand {
    std::int32_t mode = SAMPLE_BAND_PERCENT;
    std::int32_t percent = 1000;  // hundredths of a percent (1000 = 10 %)
    std::int32_t upperOffset = 2000;
    std::int32_t lowerOffset = 2000;
};

// What deriving the limits gives; the station keeps them in its SampleLimitSet.
struct DerivedSampleLimits {
    IntMatrix average;
    IntMatrix upper;
    IntMatrix lower;
};

// The percent entered in the dialog as a decimal, in hundredths of a percent: value × 100
// rounded to the nearest hundredth (half away from zero).
std::int32_t PercentFromEntered(double entered);

// Per-node average of the ticked samples and the limits around it.
// `samples` is [n][Y][X]; `ticked` has one flag per sample (non-zero = ticked); `status` is the
// grid's current status matrix [Y][X]. Nodes whose status has NS_ZERO or NS_MASK get the
// limits 0 and 0. Returns nothing — the caller keeps the old limits — when the samples do
// not have the status matrix's extents, when `ticked` does not have one flag per sample, or
// when no sample is ticked (the average would divide by zero).
std::optional<DerivedSampleLimits> ComputeSampleLimits(const SampleStack& samples,
                                                       const std::vector<std::int32_t>& ticked,
                                                       const StatusMatrix& status, const SampleBand& band);

}  // namespace zx::grid
