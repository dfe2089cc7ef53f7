#pragma once

// A test on a manual clock: installed as the process's time source for the test, it moves only when the
// test advances it, and each advance runs the timers that fall due in the process's timer queue.

#include "platform/Clock.h"
#include "platform/TimerQueue.h"

#include <gtest/gtest.h>

namespace zevo::test
{

class ManualTimeTest : public testing::Test
{
protected:
    // The clock starts at start seconds.
    explicit ManualTimeTest(double start) : clock_(start) {}

    void SetUp() override { platform::setTimeSource(&clock_); }
    void TearDown() override { platform::setTimeSource(nullptr); }

    void advance(double milliseconds)
    {
        clock_.advance(milliseconds / 1000.0);
        platform::timerQueue().settle();
    }

    platform::ManualClock clock_;
};

} // namespace zevo::test
