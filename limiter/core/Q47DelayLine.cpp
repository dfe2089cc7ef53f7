#include "limiter/core/Q47DelayLine.h"

#include <algorithm>
#include <new>

namespace zevo
{

bool Q47DelayLine::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    length_ = 2 + static_cast<int32_t>(0.01f * sampleRate);
    uint32_t size = 1;
    while (size < static_cast<uint32_t>(length_ + 2 * maxRun))
    {
        size *= 2;
    }
    // Four more, never written, so that a run's last four can be read past the end.
    buffer_.reset(new (std::nothrow) float[size + 4]());
    delay_.store(0);
    if (!buffer_)
    {
        length_ = 0;
        cursor_ = Cursor{};
        return false;
    }
    cursor_ = Cursor{buffer_.get(), size - 1, 0};
    return true;
}

void Q47DelayLine::release()
{
    buffer_.reset();
    length_ = 0;
    cursor_ = Cursor{};
}

void Q47DelayLine::setDelay(int32_t samples)
{
    delay_.store(std::clamp(samples, 0, std::max(length_ - 1, 0)));
}

} // namespace zevo
