// The sample-limit computation and the capture row.
#include <gtest/gtest.h>

#include <string>

#include "GridTestUtil.h"
#include "grid/SampleLimits.h"

namespace zx::grid {
namespace {

using test::Frame;

// Builds a [sample][y][x] stack in which each sample holds one value at every node.
SampleStack Stack(std::initializer_list<std::int32_t> perSampleValue, int yCount = 1, int xCount = 1) {
    SampleStack s(boost::extents[static_cast<long>(perSampleValue.size())][yCount][xCount]);
    long i = 0;
    for (std::int32_t v : perSampleValue) {
        for (int y = 0; y < yCount; ++y)
            for (int x = 0; x < xCount; ++x) s[i][y][x] = v;
        ++i;
    }
    return s;
}

StatusMatrix Status(int yCount, int xCount, std::uint32_t value) {
    StatusMatrix m(boost::extents[yCount][xCount]);
    std::fill_n(m.data(), m.num_elements(), value);
    return m;
}

struct BandCase {
    const char* name;
    std::int32_t average;
    // The band fields are the kind, a percent in hundredths, an offset added for the upper limit
    // and an offset subtracted for the lower limit; the offset cases show the percent ignored.
    SampleBand band;
    std::int32_t upper;
    std::int32_t lower;
};

class Bands : public ::testing::TestWithParam<BandCase> {};

TEST_P(Bands, LimitsAroundTheAverage) {
    const BandCase& c = GetParam();
    const auto r = ComputeSampleLimits(Stack({c.average}), {1}, Status(1, 1, NS_TOUCH), c.band);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->average[0][0], c.average) << c.name;
    EXPECT_EQ(r->upper[0][0], c.upper) << c.name;
    EXPECT_EQ(r->lower[0][0], c.lower) << c.name;
}

// Each limit is truncated on its own: 10% of 201 gives 221.1 → 221 and 180.9 → 180, so the band is
// not symmetric. An offset band can push the lower limit below zero (1500 − 2000 = −500).
INSTANTIATE_TEST_SUITE_P(
    Cases, Bands,
    ::testing::Values(BandCase{"percent 10 of 200", 200, {SAMPLE_BAND_PERCENT, 1000, 0, 0}, 220, 180},
                      BandCase{"percent 10 of 201", 201, {SAMPLE_BAND_PERCENT, 1000, 0, 0}, 221, 180},
                      BandCase{"percent 0", 5000, {SAMPLE_BAND_PERCENT, 0, 0, 0}, 5000, 5000},
                      BandCase{"percent 12.5 of 27000", 27000, {SAMPLE_BAND_PERCENT, 1250, 0, 0}, 30375, 23625},
                      BandCase{"offset 2000 of 1500", 1500, {SAMPLE_BAND_OFFSET, 1000, 2000, 2000}, 3500, -500},
                      BandCase{"offset asymmetric", 20000, {SAMPLE_BAND_OFFSET, 0, 100, 300}, 20100, 19700}),
    test::CaseName());

// The unticked 5000 is left out of the average.
TEST(SampleLimits, AverageOfTickedSamplesTruncates) {
    const auto r = ComputeSampleLimits(Stack({100, 101, 101, 5000}), {1, 1, 1, 0}, Status(1, 1, NS_TOUCH), {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->average[0][0], 100);  // 302 / 3
}

// The default band gives the 500 average an upper limit of 550. Nodes flagged ZERO or MASK get
// limits of 0, and the ZERO node also gets an average of 0.
TEST(SampleLimits, ZeroAndMaskedNodesGetZeroLimits) {
    StatusMatrix status = Status(1, 3, NS_TOUCH);
    status[0][1] = NS_TOUCH | NS_ZERO;
    status[0][2] = NS_MASK;
    const auto r = ComputeSampleLimits(Stack({400, 600}, 1, 3), {1, 1}, status, {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->upper[0][0], 550);
    EXPECT_EQ(r->average[0][1], 0);
    EXPECT_EQ(r->upper[0][1], 0);
    EXPECT_EQ(r->lower[0][1], 0);
    EXPECT_EQ(r->upper[0][2], 0);
    EXPECT_EQ(r->lower[0][2], 0);
}

// A result is refused for no ticked sample, an empty stack, node extents that differ from the
// status matrix, and a tick count that differs from the sample count.
TEST(SampleLimits, RefusedWithoutTickedSampleOrOnMismatch) {
    EXPECT_FALSE(ComputeSampleLimits(Stack({100}), {0}, Status(1, 1, NS_TOUCH), {}).has_value());
    EXPECT_FALSE(ComputeSampleLimits(Stack({}), {}, Status(1, 1, NS_TOUCH), {}).has_value());
    EXPECT_FALSE(ComputeSampleLimits(Stack({100}, 2, 1), {1}, Status(1, 1, NS_TOUCH), {}).has_value());
    EXPECT_FALSE(ComputeSampleLimits(Stack({100, 100}), {1}, Status(1, 1, NS_TOUCH), {}).has_value());
}

// The percent is held in hundredths and rounded to the nearest: 0.999 gives 99.9, which rounds to
// 100.
TEST(SampleLimits, PercentFromEntered) {
    EXPECT_EQ(PercentFromEntered(10.0), 1000);
    EXPECT_EQ(PercentFromEntered(12.5), 1250);
    EXPECT_EQ(PercentFromEntered(0.999), 100);
}

// Every one-decimal percent the dialog and a legacy file can hold is exact in hundredths, though
// most of them are not exact in binary (8.2 × 100 is 819.99…).
TEST(SampleLimits, PercentFromEnteredKeepsEveryOneDecimalValue) {
    // Tenths 1…999 cover 0.1% to 99.9%. Each value is built as text and read through stod, so it
    // is the nearest double to that decimal.
    for (int tenths = 1; tenths <= 999; ++tenths) {
        const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        EXPECT_EQ(PercentFromEntered(std::stod(text)), tenths * 10) << text;
    }
}

// The computing frame reads 0 at (0,1), so that node gets zero limits: a later 0 passes, while a 1
// is HIGH and fails the panel.
TEST(SampleLimits, ZeroNodeOfTheComputingFrameFailsLater) {
    CColorGrid grid;
    grid.SetSize(1, 2);
    grid.SetTestMode(TM_SAMPLE);
    test::Arm(grid);
    grid.EvaluateFrame(Frame({{300, 0}}));
    const auto r = ComputeSampleLimits(Stack({300}, 1, 2), {1}, grid.GetStatusMatrix(), {});
    ASSERT_TRUE(r.has_value());
    grid.SetSampleUpper(r->upper);
    grid.SetSampleLower(r->lower);
    grid.EvaluateFrame(Frame({{300, 0}}));
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE);
    grid.EvaluateFrame(Frame({{300, 1}}));
    EXPECT_EQ(grid.GetStatus(0, 1), NS_TOUCH | NS_HIGH);
    EXPECT_EQ(grid.GetResultFlags(), RF_ACTIVE | RF_PANEL_FAIL);
}

// Without groups, one block of the row holds max 203, min 200 and average 803 / 4 → 200, and the
// unused later block is −1. With two groups, each gets its own block; the one holding 203 gives
// 203, 200 and 201 (403 / 2, truncated).
TEST(SampleCapture, RawMatrixAndTheSampleListRow) {
    CColorGrid grid;
    grid.SetSize(2, 2);
    grid.EvaluateFrame(Frame({{200, 200}, {200, 203}}));
    IntMatrix raw;
    std::array<std::int32_t, 9> row{};
    grid.CaptureSample(raw, row);
    EXPECT_EQ(raw[1][1], 203);
    EXPECT_EQ(row, (std::array<std::int32_t, 9>{1, 203, 200, 200, 258, -1, -1, -1, -1}));
    grid.AddGroup(0, 0, 2, 1, 0);
    grid.AddGroup(0, 1, 2, 1, 1);
    grid.CaptureSample(raw, row);
    EXPECT_EQ(row, (std::array<std::int32_t, 9>{1, 200, 200, 200, 447, 203, 200, 201, 448}));
}

}  // namespace
}  // namespace zx::grid
