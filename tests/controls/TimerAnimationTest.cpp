/*
 * Runs the animation on a hand-driven clock and records the value of each message it sends. A test
 * advances the time, the tick reaches the listener, and the listener may act on the animation from
 * within that call. This covers even stepping, late ticks, early stops, restarts and deletion.
 */
#include "controls/TimerAnimation.h"
#include "foundation/FourCC.h"
#include "tests/support/ManualTimeTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

using namespace zevo;

// The values the animation sent, in order.
class ValueListener : public Radio
{
public:
    // Disconnects before the mutex and the values are destroyed, so that no message can arrive at
    // a half-destroyed listener.
    ~ValueListener() override { cutConnections(); }

    bool receive(Message& message) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            values_.push_back(message.getValue().asFloat());
        }
        // The lock is released by now, because an action may call values(), which takes the same
        // mutex, and std::mutex cannot be locked twice by one thread.
        if (action)
            action();
        return true;
    }

    std::vector<float> values()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return values_;
    }

    std::function<void()> action;

private:
    std::mutex mutex_;
    std::vector<float> values_;
};

class TimerAnimationTest : public test::ManualTimeTest
{
protected:
    TimerAnimationTest() : ManualTimeTest(50.0) {}

    TimerMessage tick_{nullptr, TimerMessage::idTick, fourCC("Cfoc")};
    ValueListener listener_;
};

TEST_F(TimerAnimationTest, StepsEvenlyFromStartToEndAndStops)
{
    // A button's focus fade: 20 steps over 500 ms, a tick every 25 ms.
    TimerAnimation animation(nullptr, tick_, 0.0f, 1.0f, 20, 500, true);
    listener_.tuneIn(&animation);
    EXPECT_EQ(animation.getPeriod(), 25);
    // The start value counts as a step but is not sent, so 20 steps give 19 ticks, and tick k
    // carries k / 19.
    for (int i = 0; i < 19; ++i)
        advance(25);
    const std::vector<float> values = listener_.values();
    ASSERT_EQ(values.size(), 19u);
    EXPECT_FLOAT_EQ(values[0], 1.0f / 19.0f);
    EXPECT_FLOAT_EQ(values[1], 2.0f / 19.0f);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(animation.getCurrentStep(), 0);
    advance(100);
    EXPECT_EQ(listener_.values().size(), 19u);
}

TEST_F(TimerAnimationTest, LateTicksCatchUpAndStoppingEarlySendsTheEndAtOnce)
{
    TimerAnimation animation(nullptr, tick_, 1.0f, 0.0f, 11, 110, true);
    listener_.tuneIn(&animation);
    advance(10);
    // The period is 110 / 11 = 10 ms and a step is 0.1. The first tick gives 0.9, and three steps
    // more give 0.6.
    advance(30); // three periods late: the value jumps by three steps
    EXPECT_FLOAT_EQ(listener_.values().back(), 0.6f);
    EXPECT_TRUE(animation.isRunning());
    animation.stop(false);
    EXPECT_FLOAT_EQ(listener_.values().back(), 0.0f);
    EXPECT_FALSE(animation.isRunning());
    const size_t heard = listener_.values().size();
    animation.stop(false); // a stopped animation sends nothing
    EXPECT_EQ(listener_.values().size(), heard);
}

TEST_F(TimerAnimationTest, ShortDurationsAndTooFewStepsStillTickAndEnd)
{
    // 5 ms over 20 steps would be a period of 0: ticks of a millisecond catch up instead.
    TimerAnimation brief(nullptr, tick_, 0.0f, 1.0f, 20, 5, true);
    EXPECT_EQ(brief.getPeriod(), 1);
    // One step would divide by zero: the first and the last value at least.
    TimerAnimation single(nullptr, tick_, 2.0f, 4.0f, 1, 100, false);
    EXPECT_EQ(single.getSteps(), 2);
    ValueListener other;
    listener_.tuneIn(&brief);
    other.tuneIn(&single);
    // Made with false as its last argument, this animation waits for start(); the others run from
    // construction.
    single.start();
    for (int i = 0; i < 5; ++i)
        advance(1);
    EXPECT_FALSE(brief.isRunning());
    EXPECT_FLOAT_EQ(listener_.values().back(), 1.0f);
    // Two steps over 100 ms make a period of 50, reached after 5 + 45 ms. That one tick is also
    // the last.
    advance(45);
    advance(5);
    EXPECT_EQ(other.values(), std::vector<float>{4.0f});
}

TEST_F(TimerAnimationTest, RestartedFromItsLastTickItRunsAgainFromTheStart)
{
    TimerAnimation animation(nullptr, tick_, 0.0f, 1.0f, 3, 30, true);
    listener_.tuneIn(&animation);
    bool restarted = false;
    listener_.action = [&] {
        // The step is already back at 0 when the last value is sent, which is how the action knows
        // the end. Without the flag it would restart the animation after each run.
        if (!restarted && animation.getCurrentStep() == 0)
        {
            restarted = true;
            animation.start();
        }
    };
    advance(10);
    advance(10);
    EXPECT_TRUE(animation.isRunning());
    advance(10);
    advance(10);
    EXPECT_EQ(listener_.values(), (std::vector<float>{0.5f, 1.0f, 0.5f, 1.0f}));
    EXPECT_FALSE(animation.isRunning());
}

TEST_F(TimerAnimationTest, AListenerMayDeleteItsAnimationFromTheTick)
{
    auto animation = std::make_unique<TimerAnimation>(nullptr, tick_, 0.0f, 1.0f, 4, 40, true);
    listener_.tuneIn(animation.get());
    listener_.action = [&] {
        // Three values would be due, but the animation is destroyed while sending the second. It
        // must not touch its members after that call returns.
        if (listener_.values().size() == 2)
            animation.reset();
    };
    for (int i = 0; i < 5; ++i)
        advance(10);
    EXPECT_EQ(animation, nullptr);
    EXPECT_EQ(listener_.values().size(), 2u);
}

} // namespace
