#include "platform/TimerQueue.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace
{

using namespace zevo::platform;
using namespace std::chrono_literals;

// What a timer's callback does: counts, notes its name, and runs an optional action.
struct Probe
{
    std::atomic<int> calls{0};
    std::function<void()> action;
    const char* name = "";
    std::vector<const char*>* order = nullptr;

    static void callback(void* argument, bool fired)
    {
        auto* probe = static_cast<Probe*>(argument);
        EXPECT_TRUE(fired);
        ++probe->calls;
        if (probe->order)
            probe->order->push_back(probe->name);
        if (probe->action)
            probe->action();
    }
};

class TimerQueueTest : public testing::Test
{
protected:
    void SetUp() override { setTimeSource(&clock); }
    void TearDown() override { setTimeSource(nullptr); }

    void advance(double milliseconds)
    {
        clock.advance(milliseconds / 1000.0);
        queue.settle();
    }

    ManualClock clock{50.0};
    TimerQueue queue;
};

TEST_F(TimerQueueTest, OneShotFiresOnceWhenDue)
{
    Probe probe;
    const TimerQueue::Id id = queue.create(Probe::callback, &probe, 100, 0, TimerQueue::executeOnce);
    ASSERT_NE(id, 0u);
    advance(99);
    EXPECT_EQ(probe.calls, 0);
    advance(1);
    EXPECT_EQ(probe.calls, 1);
    advance(1000);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(queue.remove(id, true), TimerQueue::Removal::done);
}

TEST_F(TimerQueueTest, PeriodicKeepsItsRhythmAndSkipsMissedTicks)
{
    Probe probe;
    const TimerQueue::Id id =
        queue.create(Probe::callback, &probe, 100, 100, TimerQueue::executeInPersistentThread);
    advance(100);
    advance(100);
    EXPECT_EQ(probe.calls, 2);
    advance(350); // at 550: one tick, not three
    EXPECT_EQ(probe.calls, 3);
    advance(49); // the next is at 600
    EXPECT_EQ(probe.calls, 3);
    advance(1);
    EXPECT_EQ(probe.calls, 4);
    queue.remove(id, true);
}

TEST_F(TimerQueueTest, DueTimesPeriodsAndFlags)
{
    struct Case
    {
        const char* what;
        uint32_t due, period, flags;
        double after;
        int calls;
    };
    const Case cases[] = {
        {"never due", TimerQueue::never, 0, 0, 100000, 0},
        {"due at once", 0, 0, 0, 0, 1},
        {"period 0 does not repeat", 10, 0, 0, 1000, 1},
        {"execute once ignores the period", 10, 10, TimerQueue::executeOnce, 1000, 1},
    };
    for (const Case& c : cases)
    {
        Probe probe;
        const TimerQueue::Id id = queue.create(Probe::callback, &probe, c.due, c.period, c.flags);
        advance(c.after);
        advance(0);
        EXPECT_EQ(probe.calls, c.calls) << c.what;
        queue.remove(id, true);
    }
}

TEST_F(TimerQueueTest, ChangeMovesTheNextFiring)
{
    Probe probe;
    const TimerQueue::Id id = queue.create(Probe::callback, &probe, TimerQueue::never, 0, 0);
    advance(1000);
    ASSERT_TRUE(queue.change(id, 50, 20));
    advance(50);
    advance(20);
    EXPECT_EQ(probe.calls, 2);
    ASSERT_TRUE(queue.change(id, TimerQueue::never, 0)); // out of reach
    advance(1000);
    EXPECT_EQ(probe.calls, 2);
    EXPECT_EQ(queue.remove(id, false), TimerQueue::Removal::done);
    EXPECT_FALSE(queue.change(id, 1, 1));
    EXPECT_EQ(queue.remove(id, false), TimerQueue::Removal::failed);
}

TEST_F(TimerQueueTest, TimersDueTogetherRunEarliestFirst)
{
    std::vector<const char*> order;
    Probe late, early, same;
    late.name = "late", early.name = "early", same.name = "same";
    late.order = early.order = same.order = &order;
    const TimerQueue::Id a = queue.create(Probe::callback, &late, 30, 0, 0);
    const TimerQueue::Id b = queue.create(Probe::callback, &early, 10, 0, 0);
    const TimerQueue::Id c = queue.create(Probe::callback, &same, 30, 0, 0);
    advance(100);
    EXPECT_EQ(order, (std::vector<const char*>{"early", "late", "same"}));
    for (const TimerQueue::Id id : {a, b, c})
        queue.remove(id, true);
}

TEST_F(TimerQueueTest, RemovingFromItsOwnCallbackNeitherBlocksNorFiresAgain)
{
    Probe probe;
    TimerQueue::Id id = 0;
    std::atomic<int> answer{-1};
    probe.action = [&]
    {
        EXPECT_TRUE(queue.isDispatcherThread());
        answer = int(queue.remove(id, true));
        queue.waitForCallbacks(&probe); // its own: returns at once
    };
    id = queue.create(Probe::callback, &probe, 10, 10, 0);
    advance(10);
    advance(100);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(answer, int(TimerQueue::Removal::pending));
    EXPECT_EQ(queue.remove(id, true), TimerQueue::Removal::failed); // gone after its callback
}

TEST_F(TimerQueueTest, RemovalWaitsForARunningCallbackOnlyWhenAsked)
{
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    Probe probe;
    probe.action = [&]
    {
        entered.set_value();
        released.wait();
    };
    const TimerQueue::Id id = queue.create(Probe::callback, &probe, 10, 10, 0);
    clock.advance(0.010);
    auto settled = std::async(std::launch::async, [&] { queue.settle(); });
    entered.get_future().wait();

    EXPECT_EQ(queue.remove(id, false), TimerQueue::Removal::pending);
    auto removed = std::async(std::launch::async, [&] { return queue.remove(id, true); });
    auto waited = std::async(std::launch::async, [&] { queue.waitForCallbacks(&probe); });
    EXPECT_EQ(removed.wait_for(20ms), std::future_status::timeout);
    EXPECT_EQ(waited.wait_for(1ms), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(removed.get(), TimerQueue::Removal::done);
    waited.get();
    settled.get();
    advance(1000);
    EXPECT_EQ(probe.calls, 1);
}

TEST_F(TimerQueueTest, DispatcherEndsWithTheLastTimerAndShutdownStopsEverything)
{
    Probe probe;
    const TimerQueue::Id id = queue.create(Probe::callback, &probe, 10, 10, 0);
    EXPECT_TRUE(queue.hasDispatcher());
    queue.remove(id, false);
    EXPECT_FALSE(queue.hasDispatcher());

    const TimerQueue::Id again = queue.create(Probe::callback, &probe, 10, 10, 0);
    advance(10);
    EXPECT_EQ(probe.calls, 1);
    queue.shutdown();
    EXPECT_FALSE(queue.hasDispatcher());
    clock.advance(1.0);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(queue.create(Probe::callback, &probe, 10, 10, 0), 0u);
    EXPECT_EQ(queue.remove(again, true), TimerQueue::Removal::done);
}

TEST(TimerQueueSteadyClock, FiresOnTheRealClock)
{
    TimerQueue queue;
    std::promise<void> fired;
    struct Context
    {
        std::promise<void>* fired;
    } context{&fired};
    const TimerQueue::Id id =
        queue.create([](void* argument, bool) { static_cast<Context*>(argument)->fired->set_value(); },
                     &context, 5, 0, TimerQueue::executeOnce);
    EXPECT_EQ(fired.get_future().wait_for(10s), std::future_status::ready);
    queue.remove(id, true);
}

} // namespace
