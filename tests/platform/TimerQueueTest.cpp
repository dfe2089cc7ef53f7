/*
 * Drives a timer queue with a clock moved by hand, so due times are exact and need no sleeping.
 * Callbacks run on the queue's dispatcher thread: a test creates a timer with a Probe as argument,
 * advances the clock, lets the queue settle, and then reads the probe's count. The test whose
 * callback blocks moves the clock itself and settles from another thread. The last test leaves the
 * time source alone and waits in real time.
 */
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

    // Static, so it needs no object: the probe comes back through the argument, and must therefore
    // outlive its timer.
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
    void SetUp() override { setTimeSource(&clock_); }
    void TearDown() override { setTimeSource(nullptr); }

    void advance(double milliseconds)
    {
        clock_.advance(milliseconds / 1000.0);
        // Waits for the callbacks that became due, so a count read after advance() is final for
        // that moment.
        queue_.settle();
    }

    ManualClock clock_{50.0};
    TimerQueue queue_;
};

TEST_F(TimerQueueTest, OneShotFiresOnceWhenDue)
{
    Probe probe;
    const TimerQueue::Id id = queue_.create(Probe::callback, &probe, 100, 0, TimerQueue::executeOnce);
    ASSERT_NE(id, 0u);
    advance(99);
    EXPECT_EQ(probe.calls, 0);
    advance(1);
    EXPECT_EQ(probe.calls, 1);
    advance(1000);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(queue_.remove(id, true), TimerQueue::Removal::done);
}

TEST_F(TimerQueueTest, PeriodicKeepsItsRhythmAndSkipsMissedTicks)
{
    Probe probe;
    const TimerQueue::Id id =
        queue_.create(Probe::callback, &probe, 100, 100, TimerQueue::executeInPersistentThread);
    advance(100);
    advance(100);
    EXPECT_EQ(probe.calls, 2);
    // Ticks at 300, 400 and 500 have passed by then; they merge into one, and the next keeps to
    // the multiples of 100 instead of counting from 550.
    advance(350); // at 550: one tick, not three
    EXPECT_EQ(probe.calls, 3);
    advance(49); // the next is at 600
    EXPECT_EQ(probe.calls, 3);
    advance(1);
    EXPECT_EQ(probe.calls, 4);
    queue_.remove(id, true);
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
        const TimerQueue::Id id = queue_.create(Probe::callback, &probe, c.due, c.period, c.flags);
        advance(c.after);
        advance(0);
        EXPECT_EQ(probe.calls, c.calls) << c.what;
        queue_.remove(id, true);
    }
}

TEST_F(TimerQueueTest, ChangeMovesTheNextFiring)
{
    Probe probe;
    const TimerQueue::Id id = queue_.create(Probe::callback, &probe, TimerQueue::never, 0, 0);
    advance(1000);
    // The due time counts from the change, not from creation: set at 1000, it fires at 1050 and,
    // by the new period, at 1070.
    ASSERT_TRUE(queue_.change(id, 50, 20));
    advance(50);
    advance(20);
    EXPECT_EQ(probe.calls, 2);
    ASSERT_TRUE(queue_.change(id, TimerQueue::never, 0)); // out of reach
    advance(1000);
    EXPECT_EQ(probe.calls, 2);
    EXPECT_EQ(queue_.remove(id, false), TimerQueue::Removal::done);
    EXPECT_FALSE(queue_.change(id, 1, 1));
    EXPECT_EQ(queue_.remove(id, false), TimerQueue::Removal::failed);
}

TEST_F(TimerQueueTest, TimersDueTogetherRunEarliestFirst)
{
    std::vector<const char*> order;
    Probe late, early, same;
    late.name = "late", early.name = "early", same.name = "same";
    late.order = early.order = same.order = &order;
    // late and same share the due time 30, so creation order decides between them; early was
    // created second but is due at 10.
    const TimerQueue::Id a = queue_.create(Probe::callback, &late, 30, 0, 0);
    const TimerQueue::Id b = queue_.create(Probe::callback, &early, 10, 0, 0);
    const TimerQueue::Id c = queue_.create(Probe::callback, &same, 30, 0, 0);
    advance(100);
    EXPECT_EQ(order, (std::vector<const char*>{"early", "late", "same"}));
    for (const TimerQueue::Id id : {a, b, c})
        queue_.remove(id, true);
}

TEST_F(TimerQueueTest, RemovingFromItsOwnCallbackNeitherBlocksNorFiresAgain)
{
    Probe probe;
    TimerQueue::Id id = 0;
    std::atomic<int> answer{-1};
    // Captures id by reference because create() has yet to return it; the clock stands still until
    // advance(), so the callback finds it set.
    probe.action = [&]
    {
        EXPECT_TRUE(queue_.isDispatcherThread());
        // Asks to wait, yet waiting here would be the callback waiting for its own end, so the
        // answer is pending instead.
        answer = int(queue_.remove(id, true));
        queue_.waitForCallbacks(&probe); // its own: returns at once
    };
    id = queue_.create(Probe::callback, &probe, 10, 10, 0);
    advance(10);
    advance(100);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(answer, int(TimerQueue::Removal::pending));
    EXPECT_EQ(queue_.remove(id, true), TimerQueue::Removal::failed); // gone after its callback
}

TEST_F(TimerQueueTest, RemovalWaitsForARunningCallbackOnlyWhenAsked)
{
    // A promise can be set once, so a second run of the callback would throw at
    // entered.set_value().
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    Probe probe;
    probe.action = [&]
    {
        entered.set_value();
        released.wait();
    };
    const TimerQueue::Id id = queue_.create(Probe::callback, &probe, 10, 10, 0);
    // Not advance(): it would settle on this thread and hang, since the callback returns only
    // after release is set further down.
    clock_.advance(0.010);
    auto settled = std::async(std::launch::async, [&] { queue_.settle(); });
    entered.get_future().wait();

    EXPECT_EQ(queue_.remove(id, false), TimerQueue::Removal::pending);
    // The id is still known while its callback runs, so a second removal can wait for the end and
    // report done.
    auto removed = std::async(std::launch::async, [&] { return queue_.remove(id, true); });
    auto waited = std::async(std::launch::async, [&] { queue_.waitForCallbacks(&probe); });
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
    const TimerQueue::Id id = queue_.create(Probe::callback, &probe, 10, 10, 0);
    EXPECT_TRUE(queue_.hasDispatcher());
    queue_.remove(id, false);
    EXPECT_FALSE(queue_.hasDispatcher());

    const TimerQueue::Id again = queue_.create(Probe::callback, &probe, 10, 10, 0);
    advance(10);
    EXPECT_EQ(probe.calls, 1);
    queue_.shutdown();
    EXPECT_FALSE(queue_.hasDispatcher());
    clock_.advance(1.0);
    EXPECT_EQ(probe.calls, 1);
    // A queue that was shut down takes no new timers and answers 0, yet still lets an older id be
    // removed.
    EXPECT_EQ(queue_.create(Probe::callback, &probe, 10, 10, 0), 0u);
    EXPECT_EQ(queue_.remove(again, true), TimerQueue::Removal::done);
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
    // Ten seconds is only an upper bound for a 5 ms timer; the wait ends as soon as the callback
    // sets the promise.
    EXPECT_EQ(fired.get_future().wait_for(10s), std::future_status::ready);
    queue.remove(id, true);
}

} // namespace
