#include "platform/Clock.h"

#include <time.h>

namespace zevo::platform
{

namespace
{

const SteadyClock steadyClock;
std::atomic<const Clock*> installedClock{nullptr};

} // namespace

double SteadyClock::seconds() const
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const Clock& timeSource()
{
    const Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : steadyClock;
}

void setTimeSource(const Clock* clock)
{
    installedClock.store(clock, std::memory_order_release);
}

} // namespace zevo::platform
