#pragma once

#include "platform/Geometry.h"

#include <cstdint>

namespace zevo::platform
{

// Tells double clicks from single presses, as the system does for a window whose class asks for them:
// a press of the same button within 500 ms of the previous one and no more than 4 pixels away from it
// is a double click; the press after a double click starts afresh.
class ClickTracker
{
public:
    static constexpr double interval = 0.5;
    static constexpr int32_t distance = 4;

    // True when this press is the second of a double click. Seconds on any monotonic clock.
    bool press(int32_t button, NativePoint point, double seconds);

private:
    int32_t button_ = -1;
    NativePoint point_;
    double time_ = 0.0;
};

} // namespace zevo::platform
