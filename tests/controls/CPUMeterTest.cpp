#include "controls/CPUMeter.h"

#include "editor/Color.h"
#include "foundation/Message.h"
#include "platform/Clock.h"
#include "platform/TimerQueue.h"
#include "plugin/ActivityMeter.h"
#include "tests/support/AllocationHook.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <thread>

namespace
{

using namespace zevo;

// Meters on a manual clock that starts away from 0, which a meter takes for "no sample yet".
class CPUMeterTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::setTimeSource(&clock_); }
    void TearDown() override { platform::setTimeSource(nullptr); }
    // Busy for that long on the measured side.
    void work(CPUMeter& meter, double seconds)
    {
        meter.begin();
        clock_.advance(seconds);
        meter.end();
    }
    void advance(double seconds)
    {
        clock_.advance(seconds);
        platform::timerQueue().settle();
    }

    platform::ManualClock clock_{50.0};
};

TEST_F(CPUMeterTest, EachTickAfterTheFirstAddsTheBusyShareOfTheTimeSinceTheLast)
{
    CPUMeter meter(4);
    work(meter, 0.05);
    // The first tick only starts the window: what came before it is not a sample.
    meter.tick();
    EXPECT_DOUBLE_EQ(meter.getPeak(), 0.0);

    work(meter, 0.02);
    clock_.advance(0.03);
    work(meter, 0.01);
    clock_.advance(0.04);
    meter.tick(); // 0.03 busy of 0.1
    EXPECT_NEAR(meter.getPeak(), 0.3, 1e-9);

    // A stretch still open at the tick counts at its end, in the next sample.
    meter.begin();
    clock_.advance(0.1);
    meter.tick(); // nothing has ended yet: 0
    clock_.advance(0.1);
    meter.end();
    meter.tick(); // 0.2 busy over 0.1
    EXPECT_NEAR(meter.getStats().getBlockPeak(2), 0.0, 1e-9);
    EXPECT_NEAR(meter.getStats().getBlockPeak(3), 2.0, 1e-9);

    // A tick at the same moment as the last adds nothing.
    meter.tick();
    EXPECT_NEAR(meter.getStats().getBlockPeak(3), 2.0, 1e-9);
    EXPECT_NEAR(meter.getAverage(), (0.0 + 0.3 + 0.0 + 2.0) / 4, 1e-9);
}

TEST_F(CPUMeterTest, PausedWorkIsLeftOutOfTheMeasuredStretch)
{
    CPUMeter meter(2);
    meter.tick();
    meter.begin();
    clock_.advance(0.02);
    meter.pause();
    clock_.advance(0.05); // nested work that is not the activity's
    meter.resume();
    clock_.advance(0.03);
    meter.end();
    meter.tick();
    EXPECT_NEAR(meter.getPeak(), 0.05 / 0.1, 1e-9);
}

TEST_F(CPUMeterTest, InitStartsOneRefreshTimerThatSamplesEveryTenthOfASecond)
{
    CPUMeter meter(10);
    EXPECT_FALSE(meter.hasRefreshTimer());
    meter.init();
    meter.init();
    ASSERT_TRUE(meter.hasRefreshTimer());
    advance(0.1); // starts the window
    work(meter, 0.025);
    clock_.advance(0.075);
    platform::timerQueue().settle();
    EXPECT_NEAR(meter.getPeak(), 0.25, 1e-9);

    // The copy samples on a timer of its own and outlives the source's.
    auto copy = std::make_unique<CPUMeter>(meter);
    EXPECT_TRUE(copy->hasRefreshTimer());
    EXPECT_NEAR(copy->getPeak(), 0.25, 1e-9);
    work(*copy, 0.05);
    clock_.advance(0.05);
    platform::timerQueue().settle();
    EXPECT_NEAR(copy->getStats().getBlockPeak(9), 0.5, 1e-9);
    EXPECT_NEAR(meter.getStats().getBlockPeak(9), 0.0, 1e-9);

    // Only a refresh tick is taken as one.
    Message other(nullptr, TimerMessage::idTick);
    EXPECT_FALSE(meter.receive(other));
    TimerMessage tick(nullptr, TimerMessage::idTick, CPUMeter::refreshTag);
    EXPECT_TRUE(meter.receive(tick));
}

TEST_F(CPUMeterTest, TheLoadColourTurnsYellowAtAHalfAndRedAtThreeQuarters)
{
    struct Case
    {
        float load;
        Color color;
    };
    const Case cases[] = {
        {0.0f, Color(0, 255, 0, 255)},   {0.49f, Color(0, 255, 0, 255)}, {0.5f, Color(255, 255, 0, 255)},
        {0.74f, Color(255, 255, 0, 255)}, {0.75f, Color(255, 0, 0, 255)}, {1.3f, Color(255, 0, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPUMeter::getLoadColor(c.load), c.color) << c.load;
}

// The audio thread's side, as the plug-in reaches it through its table of meters.
TEST_F(CPUMeterTest, MeasuringThroughThePluginsTableAllocatesNothing)
{
    CPUMeter meter(10);
    meter.init();
    ActivityMeterTable table;
    table.set(0, &meter);
    meter.tick();
    {
        test::AllocationCounter counter;
        for (int i = 0; i < 3; ++i)
        {
            table.begin(0);
            clock_.advance(0.01);
            table.end(0);
            clock_.advance(0.02);
        }
        EXPECT_EQ(counter.getAllocations(), 0);
        EXPECT_EQ(counter.getFrees(), 0);
    }
    clock_.advance(0.01);
    meter.tick();
    EXPECT_NEAR(meter.getPeak(), 0.3, 1e-9);
    table.remove(0);
}

// The real clock: a thread measures while the timer samples and a reader reads, none of them locking.
TEST(CPUMeterThreads, MeasuringSamplingAndReadingRunAtOnce)
{
    CPUMeter meter(100);
    meter.init();
    std::atomic<bool> stop{false};
    std::thread measured([&] {
        while (!stop.load())
        {
            meter.begin();
            std::this_thread::yield();
            meter.end();
        }
    });
    double seen = 0.0;
    for (int i = 0; i < 300 && seen == 0.0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = meter.getPeak() + meter.getAverage() + meter.getStats().getBlockPeak(99);
    }
    stop.store(true);
    measured.join();
    EXPECT_GT(seen, 0.0);
    // A block still open at a tick counts whole in the next window, so a sample may pass one by the
    // length of a block, which a loaded machine stretches at will: only sound numbers are sure.
    EXPECT_TRUE(std::isfinite(meter.getPeak()));
    EXPECT_GE(meter.getPeak(), 0.0);
}

} // namespace
