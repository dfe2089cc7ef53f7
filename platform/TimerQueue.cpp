/*
 * Fires timer callbacks from one dispatcher thread that sleeps until the earliest due time. A
 * single mutex guards the timer map, the flags and the pass counters, and a single condition
 * variable serves both directions: callers use it to wake the dispatcher after a change, and the
 * dispatcher uses it to wake callers waiting for a callback or a pass to end. Callbacks run with
 * the mutex released, so they can create, change or remove timers. The thread starts in create,
 * ends once the map is empty, and is joined by remove, by shutdown or by the next start.
 */
#include "platform/TimerQueue.h"

#include "platform/Clock.h"
#include "platform/NeverDestroyed.h"
#include "platform/SignalStack.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>

namespace zevo::platform
{

namespace
{

constexpr int64_t neverAt = std::numeric_limits<int64_t>::max();
constexpr int64_t nanosecondsPerMillisecond = 1000000;

int64_t now()
{
    return std::llround(timeSource().seconds() * 1e9);
}

int64_t dueFrom(int64_t start, uint32_t dueMs)
{
    // The widening to 64 bits comes before the multiplication, which would overflow 32 bits from
    // 4295 ms on.
    return dueMs == TimerQueue::never ? neverAt : start + int64_t(dueMs) * nanosecondsPerMillisecond;
}

std::atomic<TimerQueue*> installedQueue{nullptr};
std::atomic<bool> defaultQueueBuilt{false};

// Never destroyed: timers in static storage may still be removed after every other static is gone; a
// plug-in file that unloads leaves nothing behind once its dispatcher has stopped.
TimerQueue& defaultQueue()
{
    static NeverDestroyed<TimerQueue> queue;
    // Lets stopDefaultQueue tell whether the queue was ever used, so that unloading does not build
    // one just to stop it.
    defaultQueueBuilt.store(true);
    return queue.get();
}

// When the library goes, its dispatcher must not be left running its code.
__attribute__((destructor)) void stopDefaultQueue()
{
    if (defaultQueueBuilt)
        defaultQueue().shutdown();
}

} // namespace

TimerQueue::TimerQueue() = default;

TimerQueue::~TimerQueue()
{
    shutdown();
}

TimerQueue::Id TimerQueue::create(Callback callback, void* argument, uint32_t dueMs, uint32_t periodMs,
                                  uint32_t flags)
{
    if (!callback)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_)
        return 0;
    const bool once = (flags & executeOnce) != 0;
    const Id id = ++lastId_;
    // A one-shot timer gets period 0 whatever periodMs says, which run takes as no further due
    // time.
    entries_.emplace(id, Entry{callback, argument, dueFrom(now(), dueMs),
                               once ? 0 : int64_t(periodMs) * nanosecondsPerMillisecond, once});
    try
    {
        ensureDispatcher();
    }
    catch (const std::system_error&)
    {
        // Without a thread the timer could not fire, so the entry is taken back and the caller
        // gets 0.
        entries_.erase(id);
        return 0;
    }
    // The dispatcher may be asleep until a later due time; waking it makes it pick the earliest
    // again.
    changed_.notify_all();
    return id;
}

bool TimerQueue::change(Id timer, uint32_t dueMs, uint32_t periodMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(timer);
    if (found == entries_.end() || found->second.cancelled)
        return false;
    Entry& entry = found->second;
    entry.dueAt = dueFrom(now(), dueMs);
    entry.period = entry.once ? 0 : int64_t(periodMs) * nanosecondsPerMillisecond;
    changed_.notify_all();
    return true;
}

TimerQueue::Removal TimerQueue::remove(Id timer, bool wait)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto found = entries_.find(timer);
    if (found == entries_.end())
        return Removal::failed;
    if (found->second.inFlight)
    {
        // The entry must stay in the map while its callback runs, because run looks it up again
        // afterwards. The mark keeps nextDue from choosing it and tells run to erase it.
        found->second.cancelled = true;
        if (!wait || std::this_thread::get_id() == dispatcherId_)
            return Removal::pending;
        // The dispatcher erases it when the callback returns.
        changed_.wait(lock, [&] { return entries_.find(timer) == entries_.end(); });
    }
    else
        entries_.erase(found);
    changed_.notify_all();
    retireIdleDispatcher(lock);
    return Removal::done;
}

void TimerQueue::waitForCallbacks(const void* argument)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == dispatcherId_)
        return;
    changed_.wait(lock, [&] { return argumentInFlight_ != argument; });
}

void TimerQueue::settle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!running_ || std::this_thread::get_id() == dispatcherId_)
        return;
    // run copies this number before it reads the clock, so a pass completed with at least this
    // number has seen the time as it stood at this call.
    const uint64_t pass = ++passesRequested_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return passesCompleted_ >= pass || !running_; });
}

bool TimerQueue::isDispatcherThread() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::this_thread::get_id() == dispatcherId_;
}

bool TimerQueue::hasDispatcher() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ || dispatcher_.joinable();
}

void TimerQueue::shutdown()
{
    std::thread finishing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        // The thread is moved out under the lock but joined after its release, since run needs the
        // mutex to finish.
        finishing = std::move(dispatcher_);
        changed_.notify_all();
    }
    if (!finishing.joinable())
        return;
    // Reached when a callback shuts the queue down: a thread cannot join itself, so it is let go
    // and ends after the callback.
    if (finishing.get_id() == std::this_thread::get_id())
        finishing.detach();
    else
        finishing.join();
}

void TimerQueue::ensureDispatcher()
{
    if (running_)
        return;
    // A dispatcher that ended has already let go of the lock; only its return is left to wait for.
    if (dispatcher_.joinable())
        dispatcher_.join();
    // The caller holds the mutex, so run blocks at its start until the id and running_ are set.
    dispatcher_ = std::thread(&TimerQueue::run, this);
    dispatcherId_ = dispatcher_.get_id();
    running_ = true;
}

void TimerQueue::retireIdleDispatcher(std::unique_lock<std::mutex>& lock)
{
    if (!entries_.empty() || !running_ || std::this_thread::get_id() == dispatcherId_)
        return;
    // Waiting releases the mutex, so another thread may add a timer meanwhile; the dispatcher then
    // stays in use and there is nothing to join.
    changed_.wait(lock, [&] { return !running_ || !entries_.empty(); });
    if (running_)
        return;
    std::thread finishing = std::move(dispatcher_);
    lock.unlock();
    if (finishing.joinable())
        finishing.join();
    lock.lock();
}

std::map<TimerQueue::Id, TimerQueue::Entry>::iterator TimerQueue::nextDue()
{
    auto best = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (!it->second.cancelled && it->second.dueAt != neverAt &&
            (best == entries_.end() || it->second.dueAt < best->second.dueAt))
            best = it;
    return best;
}

void TimerQueue::run()
{
    // Room for the crash handler even when a timer's listener overflows the thread's stack.
    const SignalStack signalStack;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closed_)
    {
        const uint64_t pass = passesRequested_;
        const int64_t time = now();
        const auto due = nextDue();
        if (due != entries_.end() && due->second.dueAt <= time)
        {
            const Id id = due->first;
            Entry& entry = due->second;
            if (entry.period > 0)
            {
                // Ticks missed while the dispatcher was late are skipped, never made up in a burst.
                int64_t next = entry.dueAt + entry.period;
                // Due at 100 with period 10 and the clock at 137, next starts as 110, then gains
                // (27 / 10 + 1) * 10 = 30 and becomes 140. A next equal to the clock also moves on
                // one period.
                if (next <= time)
                    next += ((time - next) / entry.period + 1) * entry.period;
                entry.dueAt = next;
            }
            else
                entry.dueAt = neverAt;
            // The next due time is already stored, so a change made by the callback itself
            // overrides it.
            entry.inFlight = true;
            argumentInFlight_ = entry.argument;
            const Callback callback = entry.callback;
            void* const argument = entry.argument;
            lock.unlock();
            callback(argument, true);
            lock.lock();
            argumentInFlight_ = nullptr;
            const auto after = entries_.find(id);
            after->second.inFlight = false;
            if (after->second.cancelled)
                entries_.erase(after);
            changed_.notify_all();
            // Looks for further due timers before reporting a pass, so settle does not return
            // while one is still due.
            continue;
        }
        passesCompleted_ = pass;
        changed_.notify_all();
        if (entries_.empty())
            break;
        // Timers remain but none has a due time, so only a notification can bring work. Otherwise
        // the sleep is capped at an hour, and waking early merely repeats the loop.
        if (due == entries_.end())
            changed_.wait(lock);
        else
            changed_.wait_for(lock, std::chrono::nanoseconds(std::min<int64_t>(due->second.dueAt - time,
                                                                               int64_t(3600) * 1000000000)));
    }
    running_ = false;
    dispatcherId_ = {};
    changed_.notify_all();
}

TimerQueue& timerQueue()
{
    TimerQueue* queue = installedQueue.load(std::memory_order_acquire);
    return queue ? *queue : defaultQueue();
}

void setTimerQueue(TimerQueue* queue)
{
    installedQueue.store(queue, std::memory_order_release);
}

} // namespace zevo::platform
