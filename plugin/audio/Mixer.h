#pragma once

#include "foundation/Radio.h"
#include "plugin/audio/IOPin.h"
#include "realtime/RelaxedAtomic.h"

#include <cstdint>

namespace zevo
{

// Combines one pin into another with a gain and a balance position. Per channel pair it adds, or
// soft-sums so the result does not grow past full scale; where the pin widths differ (mono into stereo,
// stereo into mono) the pan law's gain applies.
//
// The settings are relaxed atomics: set them on any thread, mix on the audio thread. Mixing allocates
// nothing and reads the mode once per channel.
class Mixer : public Radio
{
public:
    using Channel = IOChannel<float>;

    static constexpr int32_t modeAdd = 0;     // d + s * gain
    static constexpr int32_t modeSoftSum = 1; // (d + s - d * s * c) * gain
    static constexpr int32_t modeSoftAdd = 2; // d + (1 - |d| * c) * s * gain
    static constexpr int32_t lawMinus3dB = 0; // 1 / sqrt(2)
    static constexpr int32_t lawMiddle = 1;   // 1 / (sqrt(2) * 0.5 + 1), about -4.6 dB
    static constexpr int32_t lawMinus6dB = 2; // 0.5

    explicit Mixer(Radio* parent = nullptr);
    ~Mixer() override;

    // Any other mode leaves the destination's samples alone.
    void setMixMode(int32_t mode);
    void setSoftness(float softness);
    // Any other law is the middle one.
    void setPanLaw(int32_t law);
    int32_t getMixMode() const { return mixMode_.load(); }
    float getSoftness() const { return softness_.load(); }
    int32_t getPanLaw() const { return panLaw_.load(); }
    float getPanGain() const { return panGain_.load(); }

    // Over min(source length, destination size) samples, by the mix mode; then the destination's
    // length = min(size, max(its length, source length)).
    void mixChannel(Channel& destination, const Channel& source, float gain) const;
    // d = s * gain over the same samples and with the same length rule, whatever the mode.
    void copyChannel(Channel& destination, const Channel& source, float gain) const;
    // Routes by the pin types; pan 0..1 with 0.5 the centre, where both sides get the full gain.
    void mix(IOPin& destination, const IOPin& source, float gain, float pan) const;
    void copy(IOPin& destination, const IOPin& source, float gain, float pan) const;

private:
    template <class Pair>
    void route(IOPin& destination, const IOPin& source, float gain, float pan, Pair pair) const;

    RelaxedAtomic<int32_t> mixMode_{modeAdd};
    RelaxedAtomic<int32_t> panLaw_{lawMiddle};
    RelaxedAtomic<float> panGain_;
    RelaxedAtomic<float> softness_{0.0f};
};

} // namespace zevo
