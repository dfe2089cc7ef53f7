#pragma once

#include "limiter/RelaxedAtomic.h"

#include <cstdint>
#include <memory>

namespace zevo
{

// Delays the signal by the look-ahead, so the gain reduction arrives with the peak it answers.
class Q47DelayLine
{
public:
    // The most samples that process takes at once.
    static constexpr int32_t maxRun = 64;

    // What a sample changes besides the buffer; a block works on a copy. The buffer holds a power
    // of two of samples, at least the length plus a run: a delayed sample is the one written that
    // many samples ago either way, the wrap is a mask, and a run never overwrites what it reads.
    struct Cursor
    {
        float* buffer = nullptr;
        uint32_t mask = 0;
        uint32_t writePosition = 0;
    };

    // Length = 2 + trunc(0.01 × sample rate), cleared. False when the buffer cannot be allocated.
    bool init(float sampleRate);
    void release();

    // Any thread. Kept within [0, length − 1].
    void setDelay(int32_t samples);
    int32_t getDelay() const { return delay_.load(); }
    int32_t getLength() const { return length_; }

    // Audio thread, with the delay read at the start of the block. A delay of 0 gives back the
    // sample just written.
    static float process(Cursor& c, int32_t delay, float sample)
    {
        c.buffer[c.writePosition] = sample;
        const float delayed = c.buffer[(c.writePosition - static_cast<uint32_t>(delay)) & c.mask];
        c.writePosition = (c.writePosition + 1) & c.mask;
        return delayed;
    }
    float process(float sample) { return process(cursor_, getDelay(), sample); }
    // count ≤ maxRun samples in, as many delayed samples out: the same as one at a time.
    static void process(Cursor& c, int32_t delay, const float* samples, float* delayed, int32_t count);
    Cursor& cursor() { return cursor_; }

private:
    float sampleRate_ = 0.0f;
    int32_t length_ = 0;
    std::unique_ptr<float[]> buffer_;
    Cursor cursor_;
    RelaxedAtomic<int32_t> delay_{0};
};

} // namespace zevo
