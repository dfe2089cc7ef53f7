#include "plugin/audio/Gainer.h"

#include "plugin/audio/FiniteSetting.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

Gainer::Gainer(Radio* parent) : Effect(parent) {}

void Gainer::request(float value, bool reset)
{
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
    request(getFlags() != 0 ? 1.0f : gain_.load());
    Effect::update();
}

int32_t Gainer::processInPlace(Channel& channel)
{
    return process(channel, channel);
}

int32_t Gainer::process(const Channel& input, Channel& output)
{
    if (const int32_t length = rampLength_.exchange(-1); length >= 0)
        smoother_.setLength(length);
    if (const ValueMailbox::Taken taken = requested_.take(); taken.posted)
    {
        if (taken.reset)
        {
            smoother_.setCurrent(1.0f);
            smoother_.setHoldValue(1.0f);
        }
        smoother_.setTarget(taken.value);
    }

    const int32_t n = input.getLength();
    const float g0 = smoother_.getCurrent();
    const double step = smoother_.advance(n);
    const int32_t m = std::clamp(output.getSize(), 0, std::max(n, 0));
    const float* in = input.getData();
    float* out = output.getData();
    if (step == 0.0)
    {
        output.copySamples(input);
        if (g0 != 1.0f)
            for (int32_t i = 0; i < m; ++i)
                out[i] *= g0;
    }
    else
    {
        const float delta = static_cast<float>(step);
        float g = g0;
        for (int32_t i = 0; i < m; ++i)
        {
            out[i] = in[i] * g;
            g += delta;
        }
    }
    output.setLength(m);
    return n;
}

} // namespace zevo
