#pragma once

#include "plugin/audio/FiniteSetting.h"

#include <cstdint>

namespace zevo
{

// Ramps a value linearly toward a target over a number of samples, and holds it at a fixed value
// while its owner is bypassed. A ramp ends exactly at its target.
//
// Not thread-safe: it belongs to the audio side of the block that owns it.
class ValueSmoother
{
public:
    explicit ValueSmoother(int32_t length = 512, float value = 0.0f);
    virtual ~ValueSmoother();

    // Values that are not finite count as 0.
    //
    // Starts a new ramp from the current value; while held the value waits for the hold to end.
    void setTarget(float value);
    float getTarget() const { return target_; }
    float getCurrent() const { return current_; }
    void setCurrent(float value) { current_ = finiteSetting(value); }
    float getHoldValue() const { return holdValue_; }
    void setHoldValue(float value) { holdValue_ = finiteSetting(value); }
    int32_t getLength() const { return length_; }
    void setLength(int32_t samples) { length_ = samples; }
    bool isDone() const { return static_cast<uint32_t>(position_) >= static_cast<uint32_t>(length_); }
    bool isHeld() const { return held_; }
    // On: ramps to the hold value, remembering the target. Off: ramps back to it.
    void hold(bool on);
    // Moves the ramp n samples on and returns the step per sample (0 when the ramp is done). The
    // change left is spread over the larger of n and the samples left of the ramp.
    double advance(int32_t n);

private:
    void startRamp(float to);

    float current_;
    float target_;
    float holdValue_;
    float pendingTarget_;
    int32_t length_;
    int32_t position_ = 0;
    bool held_ = false;
};

} // namespace zevo
