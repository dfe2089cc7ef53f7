#pragma once

#include "plugin/audio/Effect.h"

#include <cstdint>
#include <utility>

namespace zevo
{

// The settings of one equaliser band: type, frequency (as a position in a frequency range), gain, Q,
// two further band values and a falloff, with a notice (update()) on every change. The filtering and
// the meaning of the types are a derived band's; the equaliser views read bands through this class.
//
// Threads: the band's owner sets and reads it on one thread; a derived filter takes the values over in
// its update().
class EQBase : public Effect
{
public:
    explicit EQBase(Radio* parent = nullptr);

    // One magnitude per entry for frequencies spread over [lowFrequency, highFrequency]: what the
    // equaliser views draw. A derived band supplies it.
    virtual void getResponse(float* magnitudes, int32_t count, float lowFrequency, float highFrequency) = 0;
    // How far the band's gain reaches either way, in dB (0 here: a derived band supplies it), and its
    // gain within that span, -1 to 1 (the gain's offset from the middle, doubled; 0 for the low-pass
    // and high-pass types 1 and 3, which have no gain).
    virtual float getGainSpan() const;
    virtual float getRelativeGain() const;

    // Ignored while the type is locked.
    virtual void setType(int32_t type);
    // The setters below store and notify unless the new value compares equal to the stored one.
    virtual void setPosition(float position);
    // The position of the frequency in the range.
    virtual void setFrequency(float hertz);
    virtual void setGain(float gain);
    virtual void setQ(float q);
    // Index 0 sets value A, 1 value B, any other index both.
    virtual void setBandValue(int32_t index, float value);
    // Value B for index 1, value A for any other index.
    virtual float getBandValue(int32_t index) const;
    // Types 1, 2 and 3 have no falloff: they store 0.
    virtual void setFalloff(float falloff);
    // Stored without a notice.
    virtual void setScale(float scale);

    void setOrder(int32_t order);
    int32_t getOrder() const { return order_; }
    int32_t getType() const { return type_; }
    void setTypeLocked(bool locked) { typeLocked_ = locked; }
    bool isTypeLocked() const { return typeLocked_; }
    float getPosition() const { return position_; }
    float getGain() const { return gain_; }
    // (gain - 0.5) x 0.06451613.
    float getGainOffset() const;
    float getQ() const { return q_; }
    float getFalloff() const { return falloff_; }
    float getScale() const { return scale_; }
    // A range whose upper end is not above its lower one (or not finite) is refused, so the position
    // always has a range to be a fraction of.
    void setRange(float minimum, float maximum);
    std::pair<float, float> getRange() const { return {minFrequency_, maxFrequency_}; }
    float getFrequency() const;

private:
    // Stores the value and notifies, unless it compares equal.
    void change(float& field, float value);

    float minFrequency_ = 10.0f;
    float maxFrequency_ = 22050.0f;
    int32_t order_ = 4;
    int32_t type_ = 0;
    bool typeLocked_ = false;
    float position_ = 0.5f;
    float gain_ = 0.5f;
    float q_ = 12.0f;
    float bandValueA_ = 0.0f;
    float bandValueB_ = 0.0f;
    float falloff_ = 0.0f;
    float scale_ = 1.0f;
};

} // namespace zevo
