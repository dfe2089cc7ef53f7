#include "plugin/audio/Saturator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zevo
{

namespace
{

constexpr float sixthPi = 0.5235988f;
constexpr float halfPi = 1.5707964f;
const float tanSixthPi = static_cast<float>(std::tan(0.5235987755982988));
const float tanTwelfthPi = static_cast<float>(std::tan(0.2617993877991494));
const double tenToThePoint3 = std::pow(10.0, 0.30000000000000004);

float rational(float t)
{
    const double x = t;
    const double square = x * x;
    return static_cast<float>(x * (square * 0.4378497304 + 1.6867629106) / (square + 1.6867633134));
}

} // namespace

float atanApprox(float t)
{
    if (std::fabs(t) <= sixthPi)
        return rational(t);
    float u = std::fabs(t);
    const bool complement = u > 1.0f;
    if (complement)
        u = 1.0f / u;
    const bool region = u > tanTwelfthPi;
    if (region)
        u = (u - tanSixthPi) / (tanSixthPi * u + 1.0f);
    float y = rational(u);
    if (region)
        y += sixthPi;
    if (complement)
        y = halfPi - y;
    return t < 0.0f ? -y : y;
}

Saturator::Saturator(Radio* parent) : Effect(parent) {}

void Saturator::setAmount(float value)
{
    requested.post(value);
}

void Saturator::update() {}

int32_t Saturator::processInPlace(Channel& channel)
{
    return process(channel, channel);
}

int32_t Saturator::process(const Channel& input, Channel& output)
{
    // Hold before the new target: in that order a target set during bypass waits for its end.
    amount.hold(isBypassed());
    if (const ValueMailbox::Taken taken = requested.take(); taken.posted)
        amount.setTarget(taken.value);

    const int32_t n = input.getLength();
    const float s = amount.getCurrent();
    amount.advance(n);
    const int32_t m = std::clamp(output.getSize(), 0, std::max(n, 0));
    const float* in = input.getData();
    float* out = output.getData();
    if (s == 0.0f)
    {
        if (m > 0 && in != out)
            std::memmove(out, in, sizeof(float) * static_cast<std::size_t>(m));
    }
    else
    {
        const float k = static_cast<float>(std::pow(2.0, 3.0 * s - 1.0));
        const double g = std::pow(tenToThePoint3, static_cast<double>(s));
        const float norm = static_cast<float>(g / atanApprox(k));
        for (int32_t i = 0; i < m; ++i)
            out[i] = atanApprox(in[i] * k) * norm;
    }
    output.setLength(m);
    return n;
}

} // namespace zevo
