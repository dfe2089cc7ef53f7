#include "platform/Clock.h"

#include "platform/NeverDestroyed.h"

#include <time.h>

namespace zevo::platform
{

namespace
{

// Never destroyed: the logger reads the clock to the very end of the static destruction of the process,
// or of the plug-in's library when it unloads, whichever order the objects go in.
NeverDestroyed<SteadyClock> steadyClock;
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
    return clock ? *clock : steadyClock.get();
}

void setTimeSource(const Clock* clock)
{
    installedClock.store(clock, std::memory_order_release);
}

} // namespace zevo::platform
