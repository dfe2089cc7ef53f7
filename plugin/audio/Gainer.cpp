/*
 * Scales blocks of samples by a gain that moves in a straight line across each block. The setters
 * leave their values in atomics and a mailbox, and takeRequests carries them into the smoother at
 * the start of a block, so the smoother belongs to the audio side. Both processing paths then read
 * the current gain, advance the smoother by the block and hand start and step to apply.
 */
#include "plugin/audio/Gainer.h"

#include "plugin/audio/FiniteSetting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zevo
{

namespace
{

// samples[i] *= gain, four at a time where the processor can: each product is the one alone.
void scale(float* samples, int32_t count, float gain)
{
    int32_t i = 0;
#if defined(__SSE__)
    const __m128 g = _mm_set1_ps(gain);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_loadu_ps(samples + i), g));
#endif
    for (; i < count; ++i)
        samples[i] *= gain;
}

} // namespace

Gainer::Gainer(Radio* parent) : Effect(parent) {}

void Gainer::request(float value, bool reset)
{
    // Stored ahead of the post, so getGain reports the new goal even before a block has picked it
    // up.
    target_.store(value);
    requested_.post(value, reset);
}

void Gainer::setGain(float value)
{
    if (getFlags() != 0)
        return;
    value = finiteSetting(value);
    gain_.store(value);
    request(value);
}

void Gainer::setRampTime(float seconds)
{
    // Kept within what the conversion can take; a negative length is no request, as before.
    const float samples = std::clamp(getHostSampleRate() * finiteSetting(seconds), -1.0f, 2147483520.0f);
    rampLength_.store(static_cast<int32_t>(std::lrint(samples)));
}

void Gainer::reset()
{
    request(1.0f, true);
}

void Gainer::update()
{
    // gain_ isn't overwritten while flags are set, so clearing the last flag ramps back to the
    // gain stored before.
    request(getFlags() != 0 ? 1.0f : gain_.load());
    Effect::update();
}

int32_t Gainer::processInPlace(Channel& channel)
{
    return process(channel, channel);
}

void Gainer::setGainBetweenBlocks(float value)
{
    if (getFlags() != 0)
        return;
    // A request of another thread waits: ours goes behind it, as setGain's would.
    if (!requested_.isEmpty())
    {
        setGain(value);
        return;
    }
    value = finiteSetting(value);
    gain_.store(value);
    target_.store(value);
    // Writes the audio side's smoother directly, so no block may be running on another thread
    // during this call.
    smoother_.setTarget(value);
}

void Gainer::takeRequests()
{
    // A plain load first: the exchange's locked instruction only for a new ramp time.
    if (rampLength_.load() >= 0)
        if (const int32_t length = rampLength_.exchange(-1); length >= 0)
            smoother_.setLength(length);
    if (const ValueMailbox::Taken taken = requested_.take(); taken.posted)
    {
        // A reset places the smoother at unity before the target is set, so a target of 1.0 leaves
        // nothing to ramp.
        if (taken.reset)
        {
            smoother_.setCurrent(1.0f);
            smoother_.setHoldValue(1.0f);
        }
        smoother_.setTarget(taken.value);
    }
}

void Gainer::apply(const float* in, float* out, int32_t m, float g0, double step)
{
    // A steady gain needs no ramp, and at exactly 1.0 the samples are only copied, or left alone
    // in place.
    if (step == 0.0)
    {
        if (m > 0 && in != out)
            std::memmove(out, in, sizeof(float) * static_cast<std::size_t>(m));
        if (g0 != 1.0f)
            scale(out, m, g0);
    }
    else
    {
        // Sample i gets g0 + i * step: from 0 by 0.25 the gains are 0, 0.25, 0.5, 0.75.
        const float delta = static_cast<float>(step);
        float g = g0;
        for (int32_t i = 0; i < m; ++i)
        {
            out[i] = in[i] * g;
            g += delta;
        }
    }
}

int32_t Gainer::process(const Channel& input, Channel& output)
{
    takeRequests();
    const int32_t n = input.getLength();
    // Must be read before advance, which moves the smoother on to the end of the block.
    const float g0 = smoother_.getCurrent();
    const double step = smoother_.advance(n);
    // A short output limits what is written, yet the ramp still advances by the full input length,
    // which is also what is returned.
    const int32_t m = std::clamp(output.getSize(), 0, std::max(n, 0));
    apply(input.getData(), output.getData(), m, g0, step);
    output.setLength(m);
    return n;
}

void Gainer::processInPlace(float* samples, int32_t frames)
{
    takeRequests();
    const float g0 = smoother_.getCurrent();
    const double step = smoother_.advance(frames);
    apply(samples, samples, std::max(frames, 0), g0, step);
}

} // namespace zevo
