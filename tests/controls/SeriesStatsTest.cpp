#include "controls/SeriesStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using zevo::SeriesStats;

SeriesStats filled(uint32_t n, uint32_t blockSize, const std::vector<double>& samples)
{
    SeriesStats stats(n, blockSize);
    for (double x : samples)
        stats.add(x);
    return stats;
}

TEST(SeriesStats, ThePeakAndAverageFollowTheLastWindowOfSamples)
{
    struct Case
    {
        std::vector<double> samples;
        double peak;
        double average;
    };
    const Case cases[] = {
        {{}, 0.0, 0.0},
        // Samples not yet written count as 0.
        {{0.2, 0.9}, 0.9, 0.275},
        {{0.2, 0.9, 0.1, 0.1}, 0.9, 0.325},
        // The 0.9 has left the window: the peak is found again.
        {{0.2, 0.9, 0.1, 0.1, 0.3, 0.4}, 0.4, 0.225},
        // A later maximum replaces the peak at once.
        {{0.2, 0.9, 0.1, 0.1, 0.3, 0.4, 1.2}, 1.2, 0.5},
        // A peak equal to the old one renews its countdown.
        {{0.5, 0.1, 0.5, 0.1, 0.1, 0.1}, 0.5, 0.2},
    };
    for (const Case& c : cases)
    {
        const SeriesStats stats = filled(4, 1, c.samples);
        EXPECT_DOUBLE_EQ(stats.getPeak(), c.peak) << c.samples.size() << " samples";
        EXPECT_NEAR(stats.getAverage(), c.average, 1e-12) << c.samples.size() << " samples";
    }
}

TEST(SeriesStats, BlockPeaksRunFromTheOldestBlockToTheNewest)
{
    // Three blocks of two; seven samples, so the oldest sample (1) has been overwritten by 7.
    const SeriesStats stats = filled(3, 2, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(stats.getWindow(), 3u);
    EXPECT_EQ(stats.getLength(), 6u);
    EXPECT_DOUBLE_EQ(stats.getBlockPeak(0), 3.0); // 2, 3
    EXPECT_DOUBLE_EQ(stats.getBlockPeak(1), 5.0); // 4, 5
    EXPECT_DOUBLE_EQ(stats.getBlockPeak(2), 7.0); // 6, 7
    // Outside the window the blocks wrap round.
    EXPECT_DOUBLE_EQ(stats.getBlockPeak(3), 3.0);
    EXPECT_DOUBLE_EQ(stats.getBlockPeak(-1), 7.0);
    // Negative samples read as 0 in a block peak.
    EXPECT_DOUBLE_EQ(filled(2, 1, {-1.0, -2.0}).getBlockPeak(0), 0.0);
}

TEST(SeriesStats, ANewSizeEmptiesTheWindowAndACopyKeepsIt)
{
    SeriesStats stats = filled(4, 1, {0.5, 0.7});
    const SeriesStats copy(stats);
    stats.setSize(2);
    EXPECT_EQ(stats.getWindow(), 2u);
    EXPECT_DOUBLE_EQ(stats.getPeak(), 0.0);
    EXPECT_DOUBLE_EQ(stats.getAverage(), 0.0);
    stats.add(0.4);
    EXPECT_DOUBLE_EQ(stats.getAverage(), 0.2);

    EXPECT_DOUBLE_EQ(copy.getPeak(), 0.7);
    EXPECT_DOUBLE_EQ(copy.getAverage(), 0.3);
    EXPECT_DOUBLE_EQ(copy.getBlockPeak(3), 0.7);
}

TEST(SeriesStats, AnEmptyWindowReadsZeroInsteadOfDividingByZero)
{
    for (SeriesStats stats : {SeriesStats(0, 1), SeriesStats(0, 4), SeriesStats(3, 0)})
    {
        stats.setSize(0);
        stats.add(0.8);
        EXPECT_EQ(stats.getWindow(), 0u);
        EXPECT_DOUBLE_EQ(stats.getAverage(), 0.0);
        EXPECT_DOUBLE_EQ(stats.getPeak(), 0.0);
        EXPECT_DOUBLE_EQ(stats.getBlockPeak(0), 0.0);
    }
    // A block size of 0 counts as 1.
    EXPECT_EQ(SeriesStats(3, 0).getWindow(), 3u);
    // A window too large for memory is cut to whole blocks within the limit.
    const SeriesStats huge(0xFFFFFFFFu, 3);
    EXPECT_LE(huge.getLength(), SeriesStats::maxLength);
    EXPECT_EQ(huge.getLength() % 3, 0u);
}

TEST(SeriesStats, TheAverageNeverDriftsBelowZero)
{
    // Large and tiny samples leave rounding in a running sum; once all are 0 the average is 0.
    SeriesStats stats(3, 1);
    for (double x : {1e6, 0.1, 0.3, 1e-9, 0.0, 0.0, 0.0})
        stats.add(x);
    EXPECT_DOUBLE_EQ(stats.getAverage(), 0.0);
}

} // namespace
