#pragma once

#include "realtime/RelaxedAtomic.h"

#include <cstdint>

namespace zevo
{

// The maximum of the last magnitudes over the look-ahead: a buffer walked backwards, whose maximum
// is kept incrementally and found again only when the value leaving the buffer was the maximum.
//
// Finding it again scans the buffer, four entries at a time. When rescans come close together (a
// falling signal asks for one on every push) it reads a running summary of the buffer instead:
// suffix maxima in the order the entries leave, plus the maximum of what arrived since, built
// once per window length of pushes. Either way the value is the scan's, at a constant cost per
// push.
class Q47PeakWindow
{
public:
    static constexpr int32_t maxCapacity = 1920;

    // What a push changes besides the buffer. A block works on a copy (kept in registers) and
    // stores it back when it ends.
    struct Cursor
    {
        // Wide, so the buffer is indexed without a conversion.
        int64_t position = 0;
        int64_t length = 0;
        float maximum = 0.0f;
        float arrivedMaximum = 0.0f;
        uint64_t pushes = 0;
        uint64_t summaryPushes = 0; // pushes when the summary was built
        uint64_t rescanPushes = 0;  // pushes at the last rescan
        uint64_t takenShape = 0;
    };

    // Capacity = min(trunc(sample rate × 0.01) + 1, 1920); buffer, position and maximum cleared.
    void init(float sampleRate);

    // Any thread. The length is kept within [1, capacity − 1]. A shorter window brings its
    // position and maximum back inside the new length before the next push uses them; a longer one
    // changes nothing else. The contents are never cleared (an owner may refill them).
    void setLength(int32_t length);
    int32_t getLength() const;

    // Audio thread: takes over a length set since the last call, answering whether there was one;
    // then any number of pushes (magnitude ≥ 0, giving the new maximum).
    bool prepare(Cursor& cursor);
    float push(Cursor& cursor, float magnitude);
    // Audio thread: every slot gets magnitudeAt(age) for the age the walk gives it (age 0 the
    // latest push, length − 1 the next to leave), and the maximum is found again.
    template <class Magnitude>
    void refill(Cursor& cursor, Magnitude magnitudeAt);
    // Both in one.
    float push(float magnitude);
    Cursor& cursor() { return cursor_; }

    // Audio thread (or while no block runs).
    int32_t getCapacity() const { return capacity_; }
    int32_t getPosition() const { return static_cast<int32_t>(cursor_.position); }
    float getMaximum() const { return cursor_.maximum; }

private:
    // The requested length and the changes not yet taken over by the audio thread, in one word.
    static constexpr uint64_t lengthMask = 0xFFFFu;
    static uint64_t packShape(int32_t length, int32_t lastShrink, int32_t minShrink);

    // The rare paths work on cursor_: a block hands its copy over and takes it back, so the copy
    // never has its address taken and stays in registers.
    void takeShape(uint64_t shape);
    void rescan();
    void rebuildSummary();
    float scan(int32_t count) const;

    float sampleRate_ = 0.0f;
    int32_t capacity_ = 0;
    RelaxedAtomic<uint64_t> shape_{0};
    Cursor cursor_;
    float buffer_[maxCapacity] = {};
    float leavingMaximum_[maxCapacity] = {};
};

inline bool Q47PeakWindow::prepare(Cursor& c)
{
    const uint64_t shape = shape_.load();
    if (shape != c.takenShape) [[unlikely]]
    {
        cursor_ = c;
        takeShape(shape);
        c = cursor_;
        return true;
    }
    return false;
}

inline float Q47PeakWindow::push(Cursor& c, float magnitude)
{
    const float old = buffer_[c.position];
    buffer_[c.position] = magnitude;
    const int64_t next = c.position - 1;
    c.position = next < 0 ? c.length - 1 : next;
    c.arrivedMaximum = magnitude > c.arrivedMaximum ? magnitude : c.arrivedMaximum;
    ++c.pushes;

    // A value at least the maximum becomes it; else, when the maximum just left, it is found again.
    const float previous = c.maximum;
    c.maximum = magnitude > previous ? magnitude : previous;
    if (old == previous) [[unlikely]]
    {
        if (magnitude < previous)
        {
            if (c.pushes - c.summaryPushes < static_cast<uint64_t>(c.length))
            {
                const float leaving = leavingMaximum_[c.position];
                c.maximum = leaving > c.arrivedMaximum ? leaving : c.arrivedMaximum;
            }
            else
            {
                cursor_ = c;
                rescan();
                c = cursor_;
            }
            c.rescanPushes = c.pushes;
        }
    }
    return c.maximum;
}

template <class Magnitude>
void Q47PeakWindow::refill(Cursor& c, Magnitude magnitudeAt)
{
    // The walk goes backwards: the latest push sits just above the position, the next to leave at it.
    for (int64_t age = 0; age < c.length; ++age)
    {
        const int64_t slot = c.position + 1 + age;
        buffer_[slot < c.length ? slot : slot - c.length] = magnitudeAt(static_cast<int32_t>(age));
    }
    c.maximum = scan(static_cast<int32_t>(c.length));
    c.summaryPushes = c.pushes - static_cast<uint64_t>(c.length); // no summary yet
}

inline float Q47PeakWindow::push(float magnitude)
{
    prepare(cursor_);
    return push(cursor_, magnitude);
}

} // namespace zevo
