#pragma once

#include <atomic>
#include <cstdint>

namespace zevo
{

// The maximum of the last magnitudes over the look-ahead: a buffer walked backwards, whose maximum
// is kept incrementally and found again only when the value leaving the buffer was the maximum.
//
// Finding it again reads a running summary of the buffer (suffix maxima in the order the entries
// leave, plus the maximum of what arrived since), built once per window length of pushes when a
// rescan asks for it: the same value as scanning the buffer, at a constant cost per push.
class Q47PeakWindow
{
public:
    static constexpr int32_t maxCapacity = 1920;

    // Capacity = min(trunc(sample rate × 0.01) + 1, 1920); buffer, position and maximum cleared.
    void init(float sampleRate);

    // Any thread. The length is kept within [1, capacity − 1]. A shorter window brings its
    // position and maximum back inside the new length before the next push uses them; a longer one
    // changes nothing else. The contents are never cleared.
    void setLength(int32_t length);
    int32_t getLength() const;

    // Audio thread. magnitude ≥ 0; gives the new maximum.
    float push(float magnitude);

    // Audio thread (or while no block runs).
    int32_t getCapacity() const { return capacity_; }
    int32_t getPosition() const { return position_; }
    float getMaximum() const { return maximum_; }

private:
    // The requested length and the shrinks not yet taken over by the audio thread, in one word.
    static constexpr uint64_t lengthMask = 0xFFFFu;
    static uint64_t packShape(int32_t length, int32_t lastShrink, int32_t minShrink);

    void takeShape(uint64_t shape);
    float scan(int32_t count) const;
    void rebuildSummary();

    float sampleRate_ = 0.0f;
    int32_t capacity_ = 0;
    int32_t position_ = 0;
    int32_t length_ = 0;
    float maximum_ = 0.0f;
    std::atomic<uint64_t> shape_{0};
    uint64_t takenShape_ = 0;

    // Pushes left before the summary no longer covers the buffer's oldest entries.
    int32_t summaryLeft_ = 0;
    float arrivedMaximum_ = 0.0f;

    float buffer_[maxCapacity] = {};
    float leavingMaximum_[maxCapacity] = {};
};

inline float Q47PeakWindow::push(float magnitude)
{
    const uint64_t shape = shape_.load(std::memory_order_relaxed);
    if (shape != takenShape_) [[unlikely]]
    {
        takeShape(shape);
    }

    const float old = buffer_[position_];
    buffer_[position_] = magnitude;
    position_ = position_ > 0 ? position_ - 1 : length_ - 1;

    arrivedMaximum_ = magnitude > arrivedMaximum_ ? magnitude : arrivedMaximum_;
    summaryLeft_ -= summaryLeft_ > 0 ? 1 : 0;

    float maximum = maximum_;
    if (magnitude >= maximum)
    {
        maximum = magnitude;
    }
    else if (old == maximum)
    {
        if (summaryLeft_ == 0) [[unlikely]]
        {
            rebuildSummary();
        }
        const float leaving = leavingMaximum_[position_];
        maximum = leaving > arrivedMaximum_ ? leaving : arrivedMaximum_;
    }
    maximum_ = maximum;
    return maximum;
}

} // namespace zevo
