/*
 * Keeps a due time and a period for each window and id, in nanoseconds of the process's time
 * source, behind one mutex. Pumping collects the due timers and moves them on under the lock, then
 * delivers the collected ticks with the lock released. Nothing fires by itself: a tick goes out
 * only when pump is called.
 */
#include "platform/WindowTimers.h"

#include "platform/Clock.h"
#include "platform/NeverDestroyed.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zevo::platform
{

namespace
{

int64_t now()
{
    return std::llround(timeSource().seconds() * 1e9);
}

} // namespace

bool WindowTimers::set(WindowHandle window, uint32_t id, uint32_t periodMs)
{
    if (!window)
        return false;
    // Periods below the minimum are raised, so 0 ms becomes 10 ms; pump divides by the period and
    // needs it above zero.
    const int64_t period = int64_t(std::max(periodMs, minimumPeriod)) * 1000000;
    std::lock_guard<std::mutex> lock(mutex_);
    timers_[{window, id}] = Timer{now() + period, period};
    return true;
}

bool WindowTimers::kill(WindowHandle window, uint32_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.erase({window, id}) != 0;
}

void WindowTimers::killAll(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(timers_, [window](const auto& timer) { return timer.first.first == window; });
}

int32_t WindowTimers::pump(const Delivery& deliver)
{
    struct Due
    {
        int64_t dueAt;
        Key key;
    };
    std::vector<Due> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t time = now();
        for (auto& [key, timer] : timers_)
        {
            if (timer.dueAt > time)
                continue;
            // Noted before the timer moves on. A timer due at 100 ms with a 10 ms period, pumped
            // at 125 ms, gives one tick and is next due at 100 + (25 / 10 + 1) * 10 = 130 ms.
            due.push_back({timer.dueAt, key});
            // The next tick keeps the timer's rhythm; the ones missed meanwhile are dropped.
            timer.dueAt += ((time - timer.dueAt) / timer.period + 1) * timer.period;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.dueAt < b.dueAt; });
    int32_t delivered = 0;
    for (const Due& tick : due)
    {
        {
            // An earlier delivery may have killed this timer, so it is looked up again. The lock
            // ends before the delivery, which may itself call set or kill and would otherwise
            // block on the same mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!timers_.count(tick.key))
                continue;
        }
        deliver(tick.key.first, tick.key.second);
        ++delivered;
    }
    return delivered;
}

std::optional<double> WindowTimers::untilNext() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (timers_.empty())
        return std::nullopt;
    int64_t earliest = timers_.begin()->second.dueAt;
    for (const auto& [key, timer] : timers_)
        earliest = std::min(earliest, timer.dueAt);
    return double(std::max<int64_t>(earliest - now(), 0)) * 1e-9;
}

WindowTimers& windowTimers()
{
    // Never destroyed: a window timer in static storage may be killed after the other statics went; a
    // plug-in file that unloads with no timer left leaves nothing behind.
    static NeverDestroyed<WindowTimers> timers;
    return timers.get();
}

} // namespace zevo::platform
