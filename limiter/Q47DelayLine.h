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
    // Length = 2 + trunc(0.01 × sample rate), cleared. False when the buffer cannot be allocated.
    bool init(float sampleRate);
    void release();

    // Any thread. Kept within [0, length − 1].
    void setDelay(int32_t samples);
    int32_t getDelay() const { return delay_.load(); }
    int32_t getLength() const { return length_; }

    // Audio thread. A delay of 0 gives back the sample just written.
    float process(float sample)
    {
        float* buffer = buffer_.get();
        buffer[writePosition_] = sample;
        int32_t read = writePosition_ - delay_.load();
        read += read < 0 ? length_ : 0;
        writePosition_ = writePosition_ + 1 < length_ ? writePosition_ + 1 : 0;
        return buffer[read];
    }

private:
    float sampleRate_ = 0.0f;
    int32_t length_ = 0;
    std::unique_ptr<float[]> buffer_;
    int32_t writePosition_ = 0;
    RelaxedAtomic<int32_t> delay_{0};
};

} // namespace zevo
