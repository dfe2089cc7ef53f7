#include "limiter/core/Q47PeakWindow.h"

#include <algorithm>
#include <cstring>

namespace zevo
{

void Q47PeakWindow::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    capacity_ = std::min(static_cast<int32_t>(sampleRate * 0.01f) + 1, maxCapacity);
    shape_.store(0);
    cursor_ = Cursor{};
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
    uint64_t shape = shape_.load();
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
        if (shape_.compareExchangeWeak(shape, packShape(length, lastShrink, minShrink)))
        {
            return;
        }
    }
}

int32_t Q47PeakWindow::getLength() const
{
    return static_cast<int32_t>(shape_.load() & lengthMask);
}

void Q47PeakWindow::takeShape(uint64_t shape)
{
    Cursor& c = cursor_;
    // Clear the pending shrinks, keeping whatever length another thread set meanwhile.
    while (!shape_.compareExchangeWeak(shape, shape & lengthMask))
    {
    }
    c.takenShape = shape & lengthMask;

    // Several changes since the last push act as if each had been taken at once: the position
    // comes inside the shortest of the shrinks, the maximum is the one the last shrink found.
    const auto lastShrink = static_cast<int32_t>(shape >> 16 & lengthMask);
    const auto minShrink = static_cast<int32_t>(shape >> 32 & lengthMask);
    if (lastShrink > 0)
    {
        c.position = std::min<int64_t>(c.position, minShrink - 1);
        c.maximum = scan(lastShrink);
    }
    c.length = static_cast<int64_t>(shape & lengthMask);
    c.summaryPushes = c.pushes - static_cast<uint64_t>(c.length); // no summary yet
}

void Q47PeakWindow::rescan()
{
    Cursor& c = cursor_;
    // Close to the last rescan: build the summary, which serves a window length of pushes.
    if ((c.pushes - c.rescanPushes) * 8 <= static_cast<uint64_t>(c.length))
    {
        rebuildSummary();
        const float leaving = leavingMaximum_[c.position];
        c.maximum = leaving > c.arrivedMaximum ? leaving : c.arrivedMaximum;
        return;
    }
    c.maximum = scan(static_cast<int32_t>(c.length));
}

float Q47PeakWindow::scan(int32_t count) const
{
    // The entries are magnitudes (no NaN, no −0), so the order of comparing changes nothing.
    using Lanes = float __attribute__((vector_size(16)));
    Lanes lanes = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Lanes v;
        std::memcpy(&v, buffer_ + i, sizeof v);
        lanes = v > lanes ? v : lanes;
    }
    float maximum = 0.0f;
    for (int32_t j = 0; j < 4; ++j)
    {
        maximum = lanes[j] > maximum ? lanes[j] : maximum;
    }
    for (; i < count; ++i)
    {
        maximum = buffer_[i] > maximum ? buffer_[i] : maximum;
    }
    return maximum;
}

void Q47PeakWindow::rebuildSummary()
{
    Cursor& c = cursor_;
    // Entries leave at position, position − 1, …, 0, length − 1, …, position + 1: each gets the
    // maximum of itself and of every entry that leaves after it.
    float maximum = 0.0f;
    for (int64_t i = c.position + 1; i < c.length; ++i)
    {
        maximum = buffer_[i] > maximum ? buffer_[i] : maximum;
        leavingMaximum_[i] = maximum;
    }
    for (int64_t i = 0; i <= c.position; ++i)
    {
        maximum = buffer_[i] > maximum ? buffer_[i] : maximum;
        leavingMaximum_[i] = maximum;
    }
    c.arrivedMaximum = 0.0f;
    c.summaryPushes = c.pushes;
}

} // namespace zevo
