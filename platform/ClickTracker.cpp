/*
 * Recognises a double click by comparing each press with the one remembered before it.
 */
#include "platform/ClickTracker.h"

#include <cstdlib>

namespace zevo::platform
{

bool ClickTracker::press(int32_t button, NativePoint point, double seconds)
{
    const bool second = button == button_ && seconds - time_ <= interval &&
                        std::abs(point.x - point_.x) <= distance && std::abs(point.y - point_.y) <= distance;
    // Forgetting the button makes a third quick press count as a first one.
    if (second)
        button_ = -1;
    else
    {
        button_ = button;
        point_ = point;
        time_ = seconds;
    }
    return second;
}

} // namespace zevo::platform
