/*
 * Averages the ticked sample frames per node and puts an upper and a lower limit around each
 * average. The band is either a percentage or fixed offsets. Sums run in 64 bits. Going back to 32
 * bits, the percent band saturates, while the average and the offset band wrap.
 */
#include "grid/SampleLimits.h"

#include <cmath>

namespace zx::grid {

// Rounded, not truncated: 8.2 × 100 is 819.99… in binary floating point.
std::int32_t PercentFromEntered(double entered) { return TruncToInt(std::round(entered * 100.0)); }

namespace {

std::int32_t TruncLong(long double v) {
    // v == v is false only for NaN, which maps to 0. The bounds saturate, because converting an
    // out-of-range floating value to an integer is undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0L) return 2147483647;
    if (v <= -2147483648.0L) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

// Keeps the low 32 bits as two's complement; for example, 2147483648 becomes −2147483648.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

std::optional<DerivedSampleLimits> ComputeSampleLimits(const SampleStack& samples,
                                                       const std::vector<std::int32_t>& ticked,
                                                       const StatusMatrix& status, const SampleBand& band) {
    const std::size_t n = samples.shape()[0];
    const std::size_t yCount = status.shape()[0];
    const std::size_t xCount = status.shape()[1];
    if (samples.shape()[1] != yCount || samples.shape()[2] != xCount) return std::nullopt;
    if (ticked.size() != n) return std::nullopt;

    const std::size_t nodes = yCount * xCount;
    std::vector<std::int64_t> sum(nodes, 0);
    std::int64_t k = 0;
    for (std::size_t s = 0; s < n; ++s) {
        if (ticked[s] == 0) continue;
        ++k;
        const std::int32_t* sample = samples.data() + s * nodes;
        for (std::size_t i = 0; i < nodes; ++i)
            if (!(status.data()[i] & (NS_ZERO | NS_MASK))) sum[i] += sample[i];
    }
    if (k == 0) return std::nullopt;

    DerivedSampleLimits result{MakeIntMatrix(static_cast<int>(yCount), static_cast<int>(xCount)),
                               MakeIntMatrix(static_cast<int>(yCount), static_cast<int>(xCount)),
                               MakeIntMatrix(static_cast<int>(yCount), static_cast<int>(xCount))};
    const long double f = static_cast<long double>(band.percent) / 10000.0L;
    for (std::size_t i = 0; i < nodes; ++i) {
        // Integer division truncates toward zero; for example, sum 21 over k = 2 gives 10.
        const std::int32_t avg = Wrap(sum[i] / k);
        result.average.data()[i] = avg;
        std::int32_t upper = 0;
        std::int32_t lower = 0;
        if (!(status.data()[i] & (NS_ZERO | NS_MASK))) {
            if (band.mode == SAMPLE_BAND_OFFSET) {
                // Example: average 1000 with both offsets at 2000 gives upper 3000 and lower
                // −1000.
                upper = Wrap(static_cast<std::int64_t>(avg) + band.upperOffset);
                lower = Wrap(static_cast<std::int64_t>(avg) - band.lowerOffset);
            } else {
                // Example: percent 2500 gives f = 0.25, so average 400 gives upper 500 and lower
                // 300.
                upper = TruncLong(static_cast<long double>(avg) * (1.0L + f));
                lower = TruncLong(static_cast<long double>(avg) * (1.0L - f));
            }
        }
        result.upper.data()[i] = upper;
        result.lower.data()[i] = lower;
    }
    return result;
}

}  // namespace zx::grid
