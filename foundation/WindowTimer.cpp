/*
 * Ties a platform window timer to an object's lifetime: construction sets it, taking a negative
 * period as 0, and destruction kills it if setting it succeeded.
 */
#include "foundation/WindowTimer.h"

#include <algorithm>

namespace zevo
{

WindowTimer::WindowTimer(platform::WindowHandle window, int32_t periodMs) : window_(window)
{
    if (platform::windowTimers().set(window, timerId, uint32_t(std::max(periodMs, 0))))
        id_ = timerId;
}

WindowTimer::~WindowTimer()
{
    if (id_)
        platform::windowTimers().kill(window_, id_);
}

} // namespace zevo
