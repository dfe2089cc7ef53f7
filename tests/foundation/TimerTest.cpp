/*
 * Drives timers with a hand-moved clock and checks which messages reach a tuned-in listener, when,
 * and in what state the timer is left. A timer is itself a station: a test tunes a listener to it,
 * advances the time and reads back what the listener recorded. Where a firing must overlap other
 * work, the test moves clock_ itself and settles the queue on a second thread. Platform failures
 * come from a substitute queue installed around the timer's construction. The TimerSteadyClock
 * tests run in real time and so coordinate through promises and atomics.
 */
#include "foundation/Timer.h"
#include "foundation/FourCC.h"
#include "foundation/WindowTimer.h"
#include "platform/Clock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualTimeTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using namespace std::chrono_literals;
using platform::TimerQueue;

constexpr uint32_t tag = fourCC("Tick");

// Notes every message it receives and may act on it.
class Listener : public Radio
{
public:
    // Cut here, while the mutex and the list still exist: members are destroyed before the base
    // destructor runs, and a delivery in between would use dead members.
    ~Listener() override { cutConnections(); }
    struct Heard
    {
        int32_t kind, id;
        // The period is in milliseconds, the two times in seconds; all three are -1 when the
        // message is not a TimerMessage.
        double period, sinceStart, sinceLast;
        MessageValue value;
    };

    bool receive(Message& message) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            const TimerMessage* tick = message.as<TimerMessage>();
            heard_.push_back({message.getKind(), message.getId(), tick ? tick->getPeriod() : -1.0,
                              tick ? tick->getSinceStart() : -1.0, tick ? tick->getSinceLast() : -1.0,
                              message.getValue()});
        }
        // Runs after the lock is released, so an action may call count() or block. The message is
        // already recorded, so count() is 1 during the first delivery.
        if (action)
            action();
        return true;
    }

    // Returns a copy made under the lock, so a caller can walk it while more messages arrive.
    std::vector<Heard> all()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return heard_;
    }
    size_t count() { return all().size(); }

    // Read without the lock, so tests set it before the clock moves or the timer starts.
    std::function<void()> action;

private:
    std::mutex mutex_;
    std::vector<Heard> heard_;
};

// Tests give advance() milliseconds but clock_.advance() seconds: advance(10) and
// clock_.advance(0.010) both cover a 10 ms period.
class TimerTest : public test::ManualTimeTest
{
protected:
    TimerTest() : ManualTimeTest(1000.0) {}

    TimerMessage tick_{nullptr, TimerMessage::idTick, tag};
    Listener listener_;
};

TEST_F(TimerTest, OneShotTransmitsOnceAfterItsPeriodThenStops)
{
    // The flags mean one-shot and running from the start. Without them, as in the next test, the
    // timer repeats and already runs.
    Timer timer(nullptr, tick_, 100, true, true);
    listener_.tuneIn(&timer);
    EXPECT_TRUE(timer.isRunning());
    advance(99);
    EXPECT_EQ(listener_.count(), 0u);
    advance(1);
    ASSERT_EQ(listener_.count(), 1u);
    const Listener::Heard heard = listener_.all()[0];
    EXPECT_EQ(heard.id, TimerMessage::idTick);
    EXPECT_DOUBLE_EQ(heard.period, 100.0);
    EXPECT_NEAR(heard.sinceStart, 0.1, 1e-9);
    EXPECT_NEAR(heard.sinceLast, 0.1, 1e-9);
    EXPECT_FALSE(timer.isRunning());
    advance(1000);
    EXPECT_EQ(listener_.count(), 1u);
}

TEST_F(TimerTest, PeriodicTicksCarryTheNominalPeriodAndTheirTimes)
{
    Timer timer(nullptr, tick_, 100);
    listener_.tuneIn(&timer);
    advance(100);
    advance(100);
    // Called right at the tick at 200 ms, this puts the next one at 400 ms: still two ticks at
    // 399, and sinceLast is then 0.2 s.
    timer.setPeriod(200); // the message still reports the period it was built with
    EXPECT_EQ(timer.getPeriod(), 200);
    advance(199);
    EXPECT_EQ(listener_.count(), 2u);
    advance(1);
    const std::vector<Listener::Heard> heard = listener_.all();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NEAR(heard[1].sinceStart, 0.2, 1e-9);
    EXPECT_NEAR(heard[1].sinceLast, 0.1, 1e-9);
    EXPECT_NEAR(heard[2].sinceLast, 0.2, 1e-9);
    for (const Listener::Heard& each : heard)
        EXPECT_DOUBLE_EQ(each.period, 100.0);
    // Fractions round to the nearest whole millisecond.
    timer.setPeriod(12.4);
    EXPECT_EQ(timer.getPeriod(), 12);
    timer.setPeriod(12.6);
    EXPECT_EQ(timer.getPeriod(), 13);
}

TEST_F(TimerTest, StopWithWaitMakesTheTimerOneShotForItsNextStart)
{
    Timer timer(nullptr, tick_, 100);
    listener_.tuneIn(&timer);
    advance(100);
    timer.stop(true);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_TRUE(timer.isOneShot());
    advance(500);
    EXPECT_EQ(listener_.count(), 1u);
    timer.start();
    // Three separate periods, because a timer that still repeated would bring the count to four
    // instead of two.
    advance(100);
    advance(100);
    advance(100);
    EXPECT_EQ(listener_.count(), 2u);
    EXPECT_FALSE(timer.isRunning());
}

TEST_F(TimerTest, StopWithoutWaitAndRestart)
{
    Timer timer(nullptr, tick_, 100);
    listener_.tuneIn(&timer);
    advance(60);
    timer.restart(); // a whole new period from now
    // 60 ms before the restart and 60 after exceed one period, yet nothing may fire until 100 ms
    // after the restart.
    advance(60);
    EXPECT_EQ(listener_.count(), 0u);
    advance(40);
    EXPECT_EQ(listener_.count(), 1u);
    timer.stop(false);
    EXPECT_FALSE(timer.isRunning());
    // Unlike stop(true), this stop leaves the timer repeating.
    EXPECT_FALSE(timer.isOneShot());
    advance(1000);
    EXPECT_EQ(listener_.count(), 1u);
}

TEST_F(TimerTest, OtherMessagesAreTransmittedUnchanged)
{
    // Not a TimerMessage, so it has no period or times to carry; kind, id and value must arrive as
    // given.
    const SystemMessage notice(nullptr, 3100, MessageValue::fromWords(7, 9));
    Timer timer(nullptr, notice, 10);
    listener_.tuneIn(&timer);
    advance(10);
    ASSERT_EQ(listener_.count(), 1u);
    const Listener::Heard heard = listener_.all()[0];
    EXPECT_EQ(heard.kind, SystemMessage::kindCode);
    EXPECT_EQ(heard.id, 3100);
    EXPECT_EQ(heard.value, MessageValue::fromWords(7, 9));
}

TEST_F(TimerTest, TuningOutOfAStationStopsATimerWithoutListeners)
{
    Radio station;
    Timer heard(nullptr, tick_, 100);
    Timer unheard(nullptr, tick_, 100);
    listener_.tuneIn(&heard);
    heard.tuneIn(&station);
    unheard.tuneIn(&station);
    // Both timers leave the same station. Only the one that listener_ is still tuned to keeps
    // running.
    heard.tuneOut(&station);
    unheard.tuneOut(&station);
    EXPECT_TRUE(heard.isRunning());
    EXPECT_FALSE(unheard.isRunning());
}

TEST_F(TimerTest, ACopyRunsWhenTheOriginalRuns)
{
    Timer running(nullptr, tick_, 50, true, true);
    Timer stopped(nullptr, tick_, 50, false, false);
    Timer runningCopy(running);
    Timer stoppedCopy(stopped);
    EXPECT_TRUE(runningCopy.isRunning());
    EXPECT_TRUE(runningCopy.isOneShot());
    EXPECT_FALSE(stoppedCopy.isRunning());
    listener_.tuneIn(&runningCopy);
    advance(50);
    EXPECT_EQ(listener_.count(), 1u); // the copy has its own platform timer and message
}

TEST_F(TimerTest, AListenerMayDeleteOrStopTheTimerFromInsideItsFiring)
{
    Listener other;
    auto* timer = new Timer(nullptr, tick_, 10);
    listener_.tuneIn(timer);
    other.tuneIn(timer);
    std::atomic<int> deletions{0};
    listener_.action = [&]
    {
        // Only the first call deletes. A delivery after that would raise the counter instead of
        // deleting twice.
        if (deletions++ == 0)
            delete timer;
    };
    other.action = listener_.action;
    advance(10);
    advance(100);
    EXPECT_EQ(deletions, 1); // the other listener heard nothing after the deletion
    // Which listener is served first is left open, so only the sum is checked.
    EXPECT_EQ(listener_.count() + other.count(), 1u);
    EXPECT_FALSE(listener_.hasStation(timer));

    Timer stopping(nullptr, tick_, 10);
    Listener stopper;
    stopper.tuneIn(&stopping);
    // A stop with wait made inside a firing must not wait for that same firing, or advance() would
    // never return.
    stopper.action = [&] { stopping.stop(true); };
    advance(10);
    advance(100);
    EXPECT_EQ(stopper.count(), 1u);
    EXPECT_FALSE(stopping.isRunning());
}

TEST_F(TimerTest, AOneShotStartedAgainFromItsFiringFiresAgain)
{
    // Each case starts the timer while its first firing is still being delivered; the end of that
    // firing must not leave it stopped.
    struct Case
    {
        const char* what;
        std::function<void(Timer&)> again;
    };
    const Case cases[] = {
        {"restart", [](Timer& timer) { timer.restart(); }},
        {"stop with wait, then start",
         [](Timer& timer)
         {
             timer.stop(true);
             timer.start();
         }},
    };
    for (const Case& c : cases)
    {
        Listener heard;
        Timer timer(nullptr, tick_, 100, true, true);
        heard.tuneIn(&timer);
        heard.action = [&]
        {
            // Without this condition each firing would start the timer again, and it would not be
            // at rest after the second.
            if (heard.count() == 1)
                c.again(timer);
        };
        advance(100);
        EXPECT_TRUE(timer.isRunning()) << c.what;
        advance(100);
        EXPECT_EQ(heard.count(), 2u) << c.what;
        EXPECT_FALSE(timer.isRunning()) << c.what;
    }
}

TEST_F(TimerTest, ANewMessageIsTransmittedFromTheNextFiringOn)
{
    Timer timer(nullptr, tick_, 10);
    listener_.tuneIn(&timer);
    advance(10);
    // The temporary is gone before the next firing, so the timer has to keep a message of its own.
    timer.setMessage(SystemMessage(nullptr, 3100));
    advance(10);
    const std::vector<Listener::Heard> heard = listener_.all();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kind, TimerMessage::kindCode);
    EXPECT_EQ(heard[1].kind, SystemMessage::kindCode);
    EXPECT_EQ(heard[1].id, 3100);
}

TEST_F(TimerTest, DeletionWaitsForAFiringThatOutlivedItsStop)
{
    // entered tells the test that the firing has reached the listener; release lets that firing
    // finish.
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> receiving{false};
    listener_.action = [&]
    {
        receiving = true;
        entered.set_value();
        released.wait();
        receiving = false;
    };
    // One-shot, because a second entered.set_value() would throw.
    auto* timer = new Timer(nullptr, tick_, 10, true, true);
    listener_.tuneIn(timer);
    // Settling goes to another thread: the firing blocks until release is set, and this thread is
    // the one that sets it.
    clock_.advance(0.010);
    auto settled = std::async(std::launch::async, [] { platform::timerQueue().settle(); });
    entered.get_future().wait();

    timer->stop(false); // returns at once and leaves no handle
    EXPECT_FALSE(timer->isRunning());
    auto deleted = std::async(std::launch::async, [timer] { delete timer; });
    // The timeout shows that the deletion is still waiting, although stop(false) has already
    // returned.
    EXPECT_EQ(deleted.wait_for(20ms), std::future_status::timeout);
    EXPECT_TRUE(receiving);
    // Must come before deleted.get(), which would otherwise wait for a firing that cannot end.
    release.set_value();
    deleted.get();
    settled.get();
    EXPECT_EQ(listener_.count(), 1u);
}

// A queue whose deletions fail or whose timers are refused.
class FaultyQueue : public TimerQueue
{
public:
    Id create(Callback callback, void* argument, uint32_t dueMs, uint32_t periodMs, uint32_t flags) override
    {
        return refuse ? 0 : TimerQueue::create(callback, argument, dueMs, periodMs, flags);
    }
    // Really removes the timer but reports failure; the count shows whether the caller tried
    // again.
    Removal remove(Id timer, bool wait) override
    {
        ++removals;
        TimerQueue::remove(timer, wait);
        return Removal::failed;
    }

    bool refuse = false;
    std::atomic<int> removals{0};
};

TEST_F(TimerTest, AFailingDeletionIsLoggedNotRetriedForever)
{
    test::LogCapture log;
    FaultyQueue queue;
    platform::setTimerQueue(&queue);
    {
        // The inner scope destroys the timer while the faulty queue is still installed, so its
        // deletion meets the failure.
        Timer timer(nullptr, tick_, 10);
    }
    platform::setTimerQueue(nullptr);
    EXPECT_EQ(queue.removals, 1);
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_NE(log.texts()[0].find("failed to delete timer"), std::string::npos);
}

TEST_F(TimerTest, ARefusedPlatformTimerNeverFires)
{
    test::LogCapture log;
    FaultyQueue queue;
    queue.refuse = true;
    platform::setTimerQueue(&queue);
    Timer timer(nullptr, tick_, 10);
    // The refusal happened during construction, so the queue can be taken out before fire() is
    // called by hand.
    platform::setTimerQueue(nullptr);
    listener_.tuneIn(&timer);
    EXPECT_FALSE(timer.isRunning());
    timer.fire(); // armed, but no platform timer: it stops instead of transmitting
    EXPECT_EQ(listener_.count(), 0u);
    // One text in all, for the construction and the fire() together.
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_NE(log.texts()[0].find("the system made no timer"), std::string::npos);
}

TEST_F(TimerTest, WindowTimerTicksReachItsWindowWhenPumped)
{
    const int window = 0;
    std::vector<std::pair<platform::WindowHandle, uint32_t>> ticks;
    // Ticks are handed over only during a pump, so each clock step is followed by one.
    const auto pump = [&]
    {
        platform::windowTimers().pump([&](platform::WindowHandle to, uint32_t id)
                                      { ticks.emplace_back(to, id); });
    };
    {
        WindowTimer timer(&window, 50);
        EXPECT_EQ(timer.getId(), 275u);
        clock_.advance(0.050);
        pump();
        EXPECT_EQ(ticks, (std::vector<std::pair<platform::WindowHandle, uint32_t>>{{&window, 275}}));
    }
    // The timer ended with its block, so twenty further periods of 50 ms add no tick.
    clock_.advance(1.0);
    pump();
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_EQ(WindowTimer(nullptr, 50).getId(), 0u);
}

TEST(TimerSteadyClock, PeriodicTimerTicksOnTheRealClock)
{
    Listener listener;
    std::promise<void> thirdTick;
    std::atomic<int> ticks{0};
    listener.action = [&]
    {
        // Exactly the third: the timer goes on ticking, and a promise can be set only once.
        if (++ticks == 3)
            thirdTick.set_value();
    };
    Timer timer(nullptr, TimerMessage(nullptr, TimerMessage::idTick, tag), 2, false, false);
    listener.tuneIn(&timer);
    timer.start();
    // Three ticks are due after about 6 ms; the 10 s only bound a failing run.
    EXPECT_EQ(thirdTick.get_future().wait_for(10s), std::future_status::ready);
    timer.stop(true);
}

// Counts the deliveries that reach it once its destructor has begun.
class ShortLivedListener : public Radio
{
public:
    explicit ShortLivedListener(std::atomic<int>& late) : late_(late) {}
    ~ShortLivedListener() override
    {
        // gone_ is set only after the cut, so a delivery counted as late is one that arrived after
        // cutConnections() returned.
        cutConnections();
        gone_ = true;
        // Its members take a while to go, as a control's do.
        std::this_thread::sleep_for(100us);
    }
    bool receive(Message&) override
    {
        if (gone_.load())
            ++late_;
        // Set while receive() is still running, so the test's thread can begin the deletion during
        // this very delivery.
        heard = true;
        return true;
    }

    std::atomic<bool> heard{false};

private:
    std::atomic<int>& late_;
    std::atomic<bool> gone_{false};
};

TEST(TimerSteadyClock, AListenerThatCutsItsConnectionsFirstHearsNothingOnceItGoes)
{
    Timer timer(nullptr, TimerMessage(nullptr, TimerMessage::idTick, tag), 1);
    std::atomic<int> late{0};
    // The fixed seed repeats the same delays, 0 to 1199 microseconds, which reach just past the 1
    // ms period.
    std::mt19937 random(11);
    for (int i = 0; i < 3000; ++i)
    {
        auto* listener = new ShortLivedListener(late);
        listener->tuneIn(&timer);
        // Deleted at any point of the period, and as soon as a firing has begun to deliver to it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 1200);
        while (std::chrono::steady_clock::now() < until && !listener->heard.load())
            std::this_thread::yield();
        delete listener;
    }
    EXPECT_EQ(late.load(), 0);
}

} // namespace
