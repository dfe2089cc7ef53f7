#include "limiter/Q47PeakWindow.h"

#include <algorithm>

namespace zevo
{

void Q47PeakWindow::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    capacity_ = std::min(static_cast<int32_t>(sampleRate * 0.01f) + 1, maxCapacity);
    position_ = 0;
    length_ = 0;
    maximum_ = 0.0f;
    shape_.store(0, std::memory_order_relaxed);
    takenShape_ = 0;
    summaryLeft_ = 0;
    arrivedMaximum_ = 0.0f;
    std::fill(buffer_, buffer_ + maxCapacity, 0.0f);
    std::fill(leavingMaximum_, leavingMaximum_ + maxCapacity, 0.0f);
}

uint64_t Q47PeakWindow::packShape(int32_t length, int32_t lastShrink, int32_t minShrink)
{
    return static_cast<uint64_t>(length) | static_cast<uint64_t>(lastShrink) << 16 |
           static_cast<uint64_t>(minShrink) << 32;
}

void Q47PeakWindow::setLength(int32_t length)
{
    length = std::clamp(length, 1, std::max(capacity_ - 1, 1));
    uint64_t shape = shape_.load(std::memory_order_relaxed);
    for (;;)
    {
        const auto current = static_cast<int32_t>(shape & lengthMask);
        if (length == current)
        {
            return;
        }
        auto lastShrink = static_cast<int32_t>(shape >> 16 & lengthMask);
        auto minShrink = static_cast<int32_t>(shape >> 32 & lengthMask);
        if (length < current)
        {
            minShrink = lastShrink == 0 ? length : std::min(minShrink, length);
            lastShrink = length;
        }
        if (shape_.compare_exchange_weak(shape, packShape(length, lastShrink, minShrink),
                                         std::memory_order_relaxed))
        {
            return;
        }
    }
}

int32_t Q47PeakWindow::getLength() const
{
    return static_cast<int32_t>(shape_.load(std::memory_order_relaxed) & lengthMask);
}

void Q47PeakWindow::takeShape(uint64_t shape)
{
    // Clear the pending shrinks, keeping whatever length another thread set meanwhile.
    while (!shape_.compare_exchange_weak(shape, shape & lengthMask, std::memory_order_relaxed))
    {
    }
    takenShape_ = shape & lengthMask;

    // Several changes since the last push act as if each had been taken at once: the position
    // comes inside the shortest of the shrinks, the maximum is the one the last shrink found.
    const auto lastShrink = static_cast<int32_t>(shape >> 16 & lengthMask);
    const auto minShrink = static_cast<int32_t>(shape >> 32 & lengthMask);
    if (lastShrink > 0)
    {
        position_ = std::min(position_, minShrink - 1);
        maximum_ = scan(lastShrink);
    }
    length_ = static_cast<int32_t>(shape & lengthMask);
    summaryLeft_ = 0;
}

float Q47PeakWindow::scan(int32_t count) const
{
    float maximum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        maximum = buffer_[i] > maximum ? buffer_[i] : maximum;
    }
    return maximum;
}

void Q47PeakWindow::rebuildSummary()
{
    // Entries leave at position_, position_ − 1, …, 0, length_ − 1, …, position_ + 1: each gets the
    // maximum of itself and of every entry that leaves after it.
    float maximum = 0.0f;
    for (int32_t i = position_ + 1; i < length_; ++i)
    {
        maximum = buffer_[i] > maximum ? buffer_[i] : maximum;
        leavingMaximum_[i] = maximum;
    }
    for (int32_t i = 0; i <= position_; ++i)
    {
        maximum = buffer_[i] > maximum ? buffer_[i] : maximum;
        leavingMaximum_[i] = maximum;
    }
    arrivedMaximum_ = 0.0f;
    summaryLeft_ = length_;
}

} // namespace zevo
