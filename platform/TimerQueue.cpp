#include "platform/TimerQueue.h"

#include "platform/Clock.h"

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
    return dueMs == TimerQueue::never ? neverAt : start + int64_t(dueMs) * nanosecondsPerMillisecond;
}

std::atomic<TimerQueue*> installedQueue{nullptr};
std::atomic<bool> defaultQueueBuilt{false};

// Never destroyed: timers in static storage may still be removed after every other static is gone.
TimerQueue& defaultQueue()
{
    static TimerQueue* const queue = []
    {
        defaultQueueBuilt = true;
        return new TimerQueue;
    }();
    return *queue;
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
    std::lock_guard<std::mutex> lock(mutex);
    if (closed)
        return 0;
    const bool once = (flags & executeOnce) != 0;
    const Id id = ++lastId;
    entries.emplace(id, Entry{callback, argument, dueFrom(now(), dueMs),
                              once ? 0 : int64_t(periodMs) * nanosecondsPerMillisecond, once});
    try
    {
        ensureDispatcher();
    }
    catch (const std::system_error&)
    {
        entries.erase(id);
        return 0;
    }
    changed.notify_all();
    return id;
}

bool TimerQueue::change(Id timer, uint32_t dueMs, uint32_t periodMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = entries.find(timer);
    if (found == entries.end() || found->second.cancelled)
        return false;
    Entry& entry = found->second;
    entry.dueAt = dueFrom(now(), dueMs);
    entry.period = entry.once ? 0 : int64_t(periodMs) * nanosecondsPerMillisecond;
    changed.notify_all();
    return true;
}

TimerQueue::Removal TimerQueue::remove(Id timer, bool wait)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto found = entries.find(timer);
    if (found == entries.end())
        return Removal::failed;
    if (found->second.inFlight)
    {
        found->second.cancelled = true;
        if (!wait || std::this_thread::get_id() == dispatcherId)
            return Removal::pending;
        // The dispatcher erases it when the callback returns.
        changed.wait(lock, [&] { return entries.find(timer) == entries.end(); });
    }
    else
        entries.erase(found);
    changed.notify_all();
    retireIdleDispatcher(lock);
    return Removal::done;
}

void TimerQueue::waitForCallbacks(const void* argument)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (std::this_thread::get_id() == dispatcherId)
        return;
    changed.wait(lock, [&] { return argumentInFlight != argument; });
}

void TimerQueue::settle()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!running || std::this_thread::get_id() == dispatcherId)
        return;
    const uint64_t pass = ++passesRequested;
    changed.notify_all();
    changed.wait(lock, [&] { return passesCompleted >= pass || !running; });
}

bool TimerQueue::isDispatcherThread() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::this_thread::get_id() == dispatcherId;
}

bool TimerQueue::hasDispatcher() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return running || dispatcher.joinable();
}

void TimerQueue::shutdown()
{
    std::thread finishing;
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        finishing = std::move(dispatcher);
        changed.notify_all();
    }
    if (!finishing.joinable())
        return;
    if (finishing.get_id() == std::this_thread::get_id())
        finishing.detach();
    else
        finishing.join();
}

void TimerQueue::ensureDispatcher()
{
    if (running)
        return;
    // A dispatcher that ended has already let go of the lock; only its return is left to wait for.
    if (dispatcher.joinable())
        dispatcher.join();
    dispatcher = std::thread(&TimerQueue::run, this);
    dispatcherId = dispatcher.get_id();
    running = true;
}

void TimerQueue::retireIdleDispatcher(std::unique_lock<std::mutex>& lock)
{
    if (!entries.empty() || !running || std::this_thread::get_id() == dispatcherId)
        return;
    changed.wait(lock, [&] { return !running || !entries.empty(); });
    if (running)
        return;
    std::thread finishing = std::move(dispatcher);
    lock.unlock();
    if (finishing.joinable())
        finishing.join();
    lock.lock();
}

std::map<TimerQueue::Id, TimerQueue::Entry>::iterator TimerQueue::nextDue()
{
    auto best = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!it->second.cancelled && it->second.dueAt != neverAt &&
            (best == entries.end() || it->second.dueAt < best->second.dueAt))
            best = it;
    return best;
}

void TimerQueue::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!closed)
    {
        const uint64_t pass = passesRequested;
        const int64_t time = now();
        const auto due = nextDue();
        if (due != entries.end() && due->second.dueAt <= time)
        {
            const Id id = due->first;
            Entry& entry = due->second;
            if (entry.period > 0)
            {
                // Ticks missed while the dispatcher was late are skipped, never made up in a burst.
                int64_t next = entry.dueAt + entry.period;
                if (next <= time)
                    next += ((time - next) / entry.period + 1) * entry.period;
                entry.dueAt = next;
            }
            else
                entry.dueAt = neverAt;
            entry.inFlight = true;
            argumentInFlight = entry.argument;
            const Callback callback = entry.callback;
            void* const argument = entry.argument;
            lock.unlock();
            callback(argument, true);
            lock.lock();
            argumentInFlight = nullptr;
            const auto after = entries.find(id);
            after->second.inFlight = false;
            if (after->second.cancelled)
                entries.erase(after);
            changed.notify_all();
            continue;
        }
        passesCompleted = pass;
        changed.notify_all();
        if (entries.empty())
            break;
        if (due == entries.end())
            changed.wait(lock);
        else
            changed.wait_for(lock, std::chrono::nanoseconds(std::min<int64_t>(due->second.dueAt - time,
                                                                              int64_t(3600) * 1000000000)));
    }
    running = false;
    dispatcherId = {};
    changed.notify_all();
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
