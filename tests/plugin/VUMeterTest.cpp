/*
 * Checks a level meter's clamping, rise and fall per mode, peak hold and block input. The meter's
 * movement depends on the time between updates, so the fixture installs a hand-driven clock and
 * the tests alternate between advancing it and feeding a value. Without an advance no time passes,
 * and a level can move just as far as its mode allows at once.
 */
#include "plugin/audio/VUMeter.h"

#include "platform/Clock.h"
#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace zevo;
using test::Channel;

class VUMeterTest : public ::testing::Test
{
protected:
    // The clock is installed before the test body runs, so the meters made there read it from the
    // start.
    void SetUp() override { platform::setTimeSource(&clock_); }
    // The fixture owns the clock, so the pointer has to be withdrawn before the clock is
    // destroyed.
    void TearDown() override { platform::setTimeSource(nullptr); }

    // Brings the meter to a level in its mode (a rise long enough for any mode).
    void riseTo(VUMeter& meter, float level)
    {
        // A rising level approaches its value over time in some modes; after 100 seconds the
        // remaining distance no longer matters.
        clock_.advance(100.0);
        meter.update(level);
    }

    platform::ManualClock clock_{50.0};
};

TEST_F(VUMeterTest, ValuesAreClampedToZeroAndPlusSixDecibels)
{
    struct Case
    {
        float value, level;
    };
    // The upper limit is 10^(6 / 20) = 1.9952623. NaN counts as silence, so it can't stick in the
    // level or the peak.
    for (const Case& c : {Case{5.0f, 1.9952623f}, Case{-0.3f, 0.0f}, Case{NAN, 0.0f}, Case{0.5f, 0.5f}})
    {
        VUMeterPeak meter;
        meter.update(c.value);
        EXPECT_EQ(meter.getLevel(), c.level) << c.value;
        EXPECT_EQ(meter.getPeak(), c.level) << c.value;
    }
}

TEST_F(VUMeterTest, BallisticsByMode)
{
    struct Case
    {
        int32_t mode;
        float from;
        float value;
        double after;
        float level;
    };
    // Mode 5 rises at once and falls 10 dB in 0.05 s: 0.8 * 10^-0.5 = 0.2529822. The unknown modes
    // -1 and 7 fall like it. Mode 4 covers 99 percent of the distance in 0.3 s either way. Mode 0
    // falls 20 dB in 1.5 s, mode 1 in 1.7 s, and mode 3 falls 24 dB in 2.8 s, to 0.0630957.
    const Case cases[] = {
        {5, 0.0f, 0.8f, 0.0, 0.8f},  {5, 0.8f, 0.0f, 0.05, 0.2529822f}, {-1, 0.8f, 0.0f, 0.05, 0.2529822f},
        {7, 0.0f, 0.8f, 0.3, 0.8f},  {7, 0.8f, 0.0f, 0.05, 0.2529822f}, {4, 1.0f, 0.0f, 0.3, 0.01f},
        {4, 0.0f, 1.0f, 0.3, 0.99f}, {0, 0.0f, 1.0f, 0.005, 0.8f},      {0, 1.0f, 0.0f, 1.5, 0.1f},
        {1, 1.0f, 0.0f, 1.7, 0.1f},  {2, 0.0f, 1.0f, 0.01, 0.2f},       {3, 1.0f, 0.0f, 2.8, 0.0630957f},
        {2, 1.0f, 1.0f, 1.0, 1.0f}, // an equal value falls by nothing
    };
    for (const Case& c : cases)
    {
        VUMeterPeak meter;
        meter.setMode(c.mode);
        // A start at 0 needs no feeding, because a new meter already stands there.
        if (c.from > 0.0f)
            riseTo(meter, c.from);
        clock_.advance(c.after);
        meter.update(c.value);
        EXPECT_NEAR(meter.getLevel(), c.level, 2e-6f) << "mode " << c.mode << " after " << c.after;
    }
}

TEST_F(VUMeterTest, MetersFedAtOneMomentReadAsIfFedAlone)
{
    // Several meters of several modes and directions on one reading of the clock, against the same
    // meters fed one by one at that time; the moment's clock is the one it was given.
    const int32_t modes[] = {0, 1, 2, 3, 4, 5, 9, -1};
    // From the level of 0.4 set below, the first value is a rise and the other two are falls.
    for (float value : {0.9f, 0.05f, 0.0f})
    {
        VUMeterPeak together[8], alone[8];
        for (int32_t i = 0; i < 8; ++i)
        {
            together[i].setMode(modes[i]);
            alone[i].setMode(modes[i]);
        }
        clock_.advance(100.0);
        for (int32_t i = 0; i < 8; ++i)
        {
            together[i].update(0.4f);
            alone[i].update(0.4f);
        }
        // The repeated step tests two equal intervals in a row, and the step of 0 an update
        // without any time passing.
        for (double step : {0.0013, 0.0013, 0.02, 0.0})
        {
            clock_.advance(step);
            VUMeter::Moment moment;
            // The second round feeds every meter again at the same moment, so the time since its
            // last update is 0; the shared reading must not count the interval twice.
            for (int32_t round = 0; round < 2; ++round)
                for (int32_t i = 0; i < 8; ++i)
                {
                    together[i].update(value, moment);
                    alone[i].update(value);
                }
            for (int32_t i = 0; i < 8; ++i)
            {
                EXPECT_EQ(together[i].getLevel(), alone[i].getLevel()) << modes[i] << " " << value;
                EXPECT_EQ(together[i].getPeak(), alone[i].getPeak()) << modes[i] << " " << value;
            }
        }
    }
    EXPECT_EQ(VUMeter::Moment(7.5).getTime(), 7.5);
    VUMeterPeak meter;
    Channel block = test::holding({0.25f, -0.75f});
    VUMeter::Moment moment;
    EXPECT_EQ(meter.analyse(block, moment), 2);
    EXPECT_EQ(meter.getLevel(), 0.75f);
    // The NaN at the end is skipped, and the largest magnitude, that of the negative sample,
    // becomes the level.
    const float samples[] = {0.5f, -0.875f, NAN};
    meter.analyse(samples, 3, moment);
    EXPECT_EQ(meter.getLevel(), 0.875f);
}

TEST_F(VUMeterTest, ThePeakIsHeldForTheHoldTime)
{
    VUMeterPeak meter;
    clock_.advance(0.1); // a countdown only runs while the clock moves
    meter.update(0.9f);
    for (int step = 1; step <= 6; ++step) // up to 0.9 s
    {
        clock_.advance(0.15);
        meter.update(0.2f);
        EXPECT_EQ(meter.getPeak(), 0.9f) << step;
    }
    clock_.advance(0.15); // 1.05 s: the countdown ran out
    meter.update(0.2f);
    EXPECT_EQ(meter.getPeak(), 0.2f);
    // The peak that took over at 0.2 has a full hold of its own: it still stands after 0.95 s and
    // has gone after 1.05 s.
    clock_.advance(0.95);
    meter.update(0.1f);
    EXPECT_EQ(meter.getPeak(), 0.2f);
    clock_.advance(0.1);
    meter.update(0.1f);
    EXPECT_EQ(meter.getPeak(), 0.1f);

    meter.setHoldTime(0.5f);
    meter.reset();
    EXPECT_EQ(meter.getLevel(), 0.0f);
    EXPECT_EQ(meter.getPeak(), 0.0f);
    clock_.advance(0.1);
    meter.update(0.4f);
    // 0.6 s is longer than the new hold of 0.5 s but shorter than the earlier one, so the peak
    // drops here because of setHoldTime.
    clock_.advance(0.6);
    meter.update(0.1f);
    EXPECT_EQ(meter.getPeak(), 0.1f);
}

TEST_F(VUMeterTest, BlocksFeedTheirAbsolutePeak)
{
    VUMeterPeak meter;
    Channel channel = test::holding({0.1f, -0.7f, NAN, 0.3f});
    EXPECT_EQ(meter.processInPlace(channel), 4);
    EXPECT_EQ(meter.getLevel(), 0.7f);
    EXPECT_EQ(channel.getData()[1], -0.7f);
    // detect folds one sample into a running peak: it takes the larger of the peak and the
    // sample's magnitude and ignores NaN.
    EXPECT_EQ(meter.detect(0.5f, NAN), 0.5f);
    EXPECT_EQ(meter.detect(0.5f, -0.6f), 0.6f);

    Channel output(16, nullptr);
    // The meter just listens: the samples reach the output unchanged, and the negative one keeps
    // its sign.
    EXPECT_EQ(meter.process(test::holding({0.25f, -0.5f}), output), 2);
    EXPECT_EQ(test::valid(output), (std::vector<float>{0.25f, -0.5f}));
    EXPECT_EQ(meter.prepareOutput(output), 0);
    EXPECT_EQ(output.getLength(), 0);
}

TEST_F(VUMeterTest, SilenceDecaysToZeroNotToDenormals)
{
    VUMeterPeak meter;
    meter.update(1.0f);
    for (int i = 0; i < 200; ++i)
    {
        clock_.advance(0.1);
        meter.update(0.0f);
        // A level that shrinks by a factor each time would pass through the denormal range, where
        // arithmetic can be very slow. Zero has a class of its own, so it is allowed separately.
        ASSERT_TRUE(meter.getLevel() == 0.0f || std::fpclassify(meter.getLevel()) == FP_NORMAL) << i;
    }
    EXPECT_EQ(meter.getLevel(), 0.0f);
}

} // namespace
