#include "limiter/Q47DelayLine.h"

#include <algorithm>
#include <new>

namespace zevo
{

bool Q47DelayLine::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    length_ = 2 + static_cast<int32_t>(0.01f * sampleRate);
    buffer_.reset(new (std::nothrow) float[static_cast<size_t>(length_)]());
    writePosition_ = 0;
    delay_.store(0);
    if (!buffer_)
    {
        length_ = 0;
        return false;
    }
    return true;
}

void Q47DelayLine::release()
{
    buffer_.reset();
    length_ = 0;
    writePosition_ = 0;
}

void Q47DelayLine::setDelay(int32_t samples)
{
    delay_.store(std::clamp(samples, 0, std::max(length_ - 1, 0)));
}

} // namespace zevo
