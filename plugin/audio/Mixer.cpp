/*
 * Mixes or copies one pin into another through a shared routine: route turns gain and pan into a
 * factor per side, picks the channel pairs by the two pin types and calls the given function for
 * each pair. mix passes a function that follows the mix mode, copy one that overwrites. The pan
 * law's gain is computed when the law is set, so mixing only loads it. If either pin is 5.1, the
 * destination stays unchanged.
 */
#include "plugin/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

namespace
{

float panGainOf(int32_t law)
{
    switch (law)
    {
    case Mixer::lawMinus3dB:
        return static_cast<float>(1.0 / std::sqrt(2.0));
    case Mixer::lawMinus6dB:
        return 0.5f;
    default:
        return static_cast<float>(1.0 / (std::sqrt(2.0) * 0.5 + 1.0));
    }
}

// The destination is bounded by its size, not its length, so a source can extend it; the outer max
// turns a negative bound into 0.
int32_t countOf(const IOChannel<float>& destination, const IOChannel<float>& source)
{
    return std::max(std::min(source.getLength(), destination.getSize()), 0);
}

void finishLength(IOChannel<float>& destination, const IOChannel<float>& source)
{
    // With size 512 and length 128, a source of 256 gives 256 and one of 1024 gives 512. A shorter
    // source does not shrink the length.
    destination.setLength(
        std::min(destination.getSize(), std::max(destination.getLength(), source.getLength())));
}

void addScaled(float* d, const float* s, int32_t n, float gain)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = d[i] + s[i] * gain;
}

} // namespace

Mixer::Mixer(Radio* parent) : Radio(parent), panGain_(panGainOf(lawMiddle)) {}

Mixer::~Mixer() = default;

void Mixer::setMixMode(int32_t mode)
{
    mixMode_.store(mode);
}

void Mixer::setSoftness(float value)
{
    softness_.store(value);
}

void Mixer::setPanLaw(int32_t law)
{
    panLaw_.store(law);
    panGain_.store(panGainOf(law));
}

void Mixer::mixChannel(Channel& destination, const Channel& source, float gain) const
{
    const int32_t n = countOf(destination, source);
    float* d = destination.getData();
    const float* s = source.getData();
    // Loaded once, so a change of softness cannot take effect in the middle of a channel.
    const float c = getSoftness();
    switch (getMixMode())
    {
    case modeAdd:
        addScaled(d, s, n, gain);
        break;
    case modeSoftSum:
        // With c = 1 and gain 1, 0.5 and 0.5 give 0.75 instead of 1. The gain also scales what the
        // destination held.
        for (int32_t i = 0; i < n; ++i)
            d[i] = (d[i] + s[i] - d[i] * s[i] * c) * gain;
        break;
    case modeSoftAdd:
        // Here the gain scales only the source, and the louder the destination already is, the
        // less of the source is added.
        for (int32_t i = 0; i < n; ++i)
            d[i] = d[i] + (1.0f - std::fabs(d[i]) * c) * s[i] * gain;
        break;
    default:
        break;
    }
    finishLength(destination, source);
}

void Mixer::copyChannel(Channel& destination, const Channel& source, float gain) const
{
    const int32_t n = countOf(destination, source);
    float* d = destination.getData();
    const float* s = source.getData();
    for (int32_t i = 0; i < n; ++i)
        d[i] = s[i] * gain;
    finishLength(destination, source);
}

template <class Pair>
void Mixer::route(IOPin& destination, const IOPin& source, float gain, float pan, Pair pair) const
{
    // A side keeps the full gain up to the centre and fades linearly beyond it: pan 0.25 with gain
    // 1 gives left 1 and right 0.5.
    const float left = 2.0f * std::min(1.0f - pan, 0.5f) * gain;
    const float right = 2.0f * std::min(pan, 0.5f) * gain;
    const float widthGain = getPanGain();
    const int32_t to = destination.getType();
    const int32_t from = source.getType();
    if (to == IOPin::stereo && from == IOPin::stereo)
    {
        pair(*destination.getChannel(0), *source.getChannel(0), left, false);
        pair(*destination.getChannel(1), *source.getChannel(1), right, false);
    }
    else if (to == IOPin::stereo && from == IOPin::mono)
    {
        pair(*destination.getChannel(0), *source.getChannel(0), left * widthGain, false);
        pair(*destination.getChannel(1), *source.getChannel(0), right * widthGain, false);
    }
    else if (to == IOPin::mono && from == IOPin::stereo)
    {
        // Left has to go first, because a copy overwrites with it and then adds the pair flagged
        // true.
        pair(*destination.getChannel(0), *source.getChannel(0), left * widthGain, false);
        pair(*destination.getChannel(0), *source.getChannel(1), right * widthGain, true);
    }
    else if (to == IOPin::mono && from == IOPin::mono)
    {
        // Neither pan nor the pan law applies between two mono pins.
        pair(*destination.getChannel(0), *source.getChannel(0), gain, false);
    }
}

void Mixer::mix(IOPin& destination, const IOPin& source, float gain, float pan) const
{
    route(destination, source, gain, pan,
          [this](Channel& d, const Channel& s, float g, bool) { mixChannel(d, s, g); });
}

void Mixer::copy(IOPin& destination, const IOPin& source, float gain, float pan) const
{
    // Into mono from stereo the right side is added onto the copied left one.
    route(destination, source, gain, pan,
          [this](Channel& d, const Channel& s, float g, bool second)
          {
              if (!second)
              {
                  copyChannel(d, s, g);
                  return;
              }
              addScaled(d.getData(), s.getData(), countOf(d, s), g);
              finishLength(d, s);
          });
}

} // namespace zevo
