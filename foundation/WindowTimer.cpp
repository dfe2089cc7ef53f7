#include "foundation/WindowTimer.h"

#include <algorithm>

namespace zevo
{

WindowTimer::WindowTimer(platform::WindowHandle window, int32_t periodMs) : window(window)
{
    if (platform::windowTimers().set(window, timerId, uint32_t(std::max(periodMs, 0))))
        id = timerId;
}

WindowTimer::~WindowTimer()
{
    if (id)
        platform::windowTimers().kill(window, id);
}

} // namespace zevo
