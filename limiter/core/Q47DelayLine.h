#pragma once

#include "realtime/RelaxedAtomic.h"

#include <cstdint>
#include <memory>

namespace zevo
{

// Delays the signal by the look-ahead, so the gain reduction arrives with the peak it answers.
//
// A block moves through it in runs: it writes a run of samples at the write position, reads the
// run that many samples back, then advances. The buffer holds a power of two of samples, at least
// the length plus two runs: a delayed sample is the one written that many samples ago either way,
// the wrap is a mask, and a run's samples stay in place while the next run is written.
class Q47DelayLine
{
public:
    // The most samples in one run.
    static constexpr int32_t maxRun = 64;

    // What a run changes besides the buffer; a block works on a copy.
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

    // Audio thread, with the delay read at the start of the block. The samples of a run go
    // to write(c) on, its delayed samples come from read(c, delay) on; neither wraps within
    // room(c, delay) samples. Four samples can always be read from read(c, delay) on.
    static float* write(const Cursor& c) { return c.buffer + c.writePosition; }
    static const float* read(const Cursor& c, int32_t delay)
    {
        return c.buffer + ((c.writePosition - static_cast<uint32_t>(delay)) & c.mask);
    }
    static int32_t room(const Cursor& c, int32_t delay)
    {
        const uint32_t size = c.mask + 1;
        const uint32_t readPosition = (c.writePosition - static_cast<uint32_t>(delay)) & c.mask;
        const uint32_t writeRoom = size - c.writePosition;
        const uint32_t readRoom = size - readPosition;
        return static_cast<int32_t>(writeRoom < readRoom ? writeRoom : readRoom);
    }
    static void advance(Cursor& c, int32_t count)
    {
        c.writePosition = (c.writePosition + static_cast<uint32_t>(count)) & c.mask;
    }
    Cursor& cursor() { return cursor_; }
    // Audio thread (or while no block runs): the sample stored age samples before the latest one
    // (age 0), for ages below the length.
    float& stored(uint32_t age) { return cursor_.buffer[(cursor_.writePosition - 1 - age) & cursor_.mask]; }

private:
    float sampleRate_ = 0.0f;
    int32_t length_ = 0;
    std::unique_ptr<float[]> buffer_;
    Cursor cursor_;
    RelaxedAtomic<int32_t> delay_{0};
};

} // namespace zevo
