/*
 * Keeps the recent samples in a ring buffer and reads them back a set number of samples later.
 * init sizes the ring and must succeed before process runs; process works through a Cursor, while
 * the delay is held in an atomic that setDelay may change meanwhile.
 */
#include "limiter/Q47DelayLine.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zevo
{

bool Q47DelayLine::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    // At 48000 Hz the length is 2 + 480 = 482; with a run of 64 that makes 546, so the storage
    // becomes 1024 and the mask 1023.
    length_ = 2 + static_cast<int32_t>(0.01f * sampleRate);
    uint32_t storage = 1;
    while (storage < static_cast<uint32_t>(length_ + maxRun))
    {
        storage *= 2;
    }
    buffer_.reset(new (std::nothrow) float[storage]());
    // init puts the delay back to 0, so setDelay has to follow it.
    delay_.store(0);
    if (!buffer_)
    {
        length_ = 0;
        cursor_ = Cursor{};
        return false;
    }
    cursor_ = Cursor{buffer_.get(), storage - 1, 0};
    return true;
}

namespace
{

// count values between a ring buffer and a flat array, from ring position first on; copied four
// at a time when the run does not wrap.
void copyIn(float* ring, uint32_t mask, uint32_t first, const float* values, uint32_t count)
{
    const uint32_t start = first & mask;
    // With a mask of 1023, a run of 24 from position 1000 still fits; one of 25 wraps.
    if (start + count <= mask + 1)
    {
        float* to = ring + start;
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            std::memcpy(to + i, values + i, 4 * sizeof(float));
        }
        for (; i < count; ++i)
        {
            to[i] = values[i];
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        ring[(start + i) & mask] = values[i];
    }
}

void copyOut(const float* ring, uint32_t mask, uint32_t first, float* values, uint32_t count)
{
    const uint32_t start = first & mask;
    if (start + count <= mask + 1)
    {
        const float* from = ring + start;
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            std::memcpy(values + i, from + i, 4 * sizeof(float));
        }
        for (; i < count; ++i)
        {
            values[i] = from[i];
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i] = ring[(start + i) & mask];
    }
}

} // namespace

void Q47DelayLine::process(Cursor& c, int32_t delay, const float* samples, float* delayed, int32_t count)
{
    const auto n = static_cast<uint32_t>(count);
    // The run is written before it is read, since a delay shorter than count reads samples of this
    // same run.
    copyIn(c.buffer, c.mask, c.writePosition, samples, n);
    // The unsigned subtraction may go below zero and the mask brings it back: position 10 with
    // delay 100 reads from 934 in a ring of 1024.
    copyOut(c.buffer, c.mask, c.writePosition - static_cast<uint32_t>(delay), delayed, n);
    c.writePosition = (c.writePosition + n) & c.mask;
}

void Q47DelayLine::release()
{
    buffer_.reset();
    length_ = 0;
    cursor_ = Cursor{};
}

void Q47DelayLine::setDelay(int32_t samples)
{
    // Before init and after release the length is 0, and the delay is then held at 0.
    delay_.store(std::clamp(samples, 0, std::max(length_ - 1, 0)));
}

} // namespace zevo
